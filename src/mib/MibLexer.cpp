#include "mib/MibLexer.h"

namespace kerrowan::mib {
namespace {

bool IsDigit(char C) { return C >= '0' && C <= '9'; }
bool IsWordChar(char C) {
    return IsDigit(C) || (C >= 'a' && C <= 'z') || (C >= 'A' && C <= 'Z') || C == '-' || C == '_';
}

class TLexer {
public:
    explicit TLexer(std::string_view Source) : Source(Source) {}

    TTokens Run() {
        while (Skip(), At < Source.size()) {
            const char C = Source[At];
            if (C == '"') {
                if (!QuotedText()) break;
            } else if (C == '\'') {
                if (!BinaryOrHex()) break;
            } else if (IsDigit(C) || (C == '-' && At + 1 < Source.size() && IsDigit(Source[At + 1]))) {
                Take(TTokenKind::Number, Span(At + 1, IsDigit));
            } else if (IsWordChar(C)) {
                Word();
            } else if (Source.compare(At, 3, "::=") == 0) {
                Take(TTokenKind::Symbol, At + 3);
            } else if (Source.compare(At, 2, "..") == 0) {
                Take(TTokenKind::Symbol, At + 2);
            } else if (std::string_view("{}()[],;|.:<>=@!*&").find(C) != std::string_view::npos) {
                Take(TTokenKind::Symbol, At + 1);
            } else {
                ++At;  // a stray byte between tokens says nothing: vendor files have them
            }
        }
        return std::move(Result);
    }

private:
    std::string_view Source;
    size_t At = 0;
    uint32_t Line = 1;
    TTokens Result;

    template <typename TPredicate>
    size_t Span(size_t From, TPredicate Keep) const {
        while (From < Source.size() && Keep(Source[From])) ++From;
        return From;
    }

    void Take(TTokenKind Kind, size_t End) {
        Result.Tokens.push_back({Kind, Source.substr(At, End - At), Line});
        At = End;
    }

    void CountLines(size_t From, size_t To) {
        for (size_t I = From; I < To; ++I) Line += Source[I] == '\n';
    }

    // White space and comments: "--" to the end of the line or the next "--".
    void Skip() {
        while (At < Source.size()) {
            const char C = Source[At];
            if (C == '\n') {
                ++Line, ++At;
            } else if (C == ' ' || C == '\t' || C == '\r' || C == '\f' || C == '\v') {
                ++At;
            } else if (Source.compare(At, 2, "--") == 0) {
                At += 2;
                while (At < Source.size() && Source[At] != '\n' && Source.compare(At, 2, "--") != 0) ++At;
                if (At < Source.size() && Source[At] != '\n') At += 2;
            } else {
                return;
            }
        }
    }

    // A word ends before a "--", which starts a comment even inside it.
    void Word() {
        size_t End = At;
        while (End < Source.size() && IsWordChar(Source[End]) && Source.compare(End, 2, "--") != 0) ++End;
        Take(TTokenKind::Word, End);
    }

    bool Fail(const char* Problem) {
        Result.Problem = Problem;
        Result.ProblemLine = Line;
        // A quote left open earlier pairs each later quote with the wrong
        // one, and the fault shows only at the end; where it begins is the
        // first quoted text that holds what only stands outside quotes.
        for (const TToken& Token : Result.Tokens) {
            if (Token.Kind != TTokenKind::Text || !HoldsClauses(Token.Text)) continue;
            Result.Problem = "a quoted text is never closed";
            Result.ProblemLine = Token.Line;
            break;
        }
        return false;
    }

    // Whether a line of Text starts as a module's clauses do, which no
    // description does: "::=", or a clause's keyword.
    static bool HoldsClauses(std::string_view Text) {
        static constexpr std::string_view Clauses[] = {"::=", "SYNTAX ", "MAX-ACCESS ", "ACCESS ", "STATUS ",
                                                       "DESCRIPTION", "OBJECT-TYPE", "NOTIFICATION-TYPE"};
        for (size_t Start = Text.find('\n'); Start != std::string_view::npos; Start = Text.find('\n', Start + 1)) {
            const size_t First = Text.find_first_not_of(" \t\r", Start + 1);
            if (First == std::string_view::npos) break;
            for (const std::string_view Clause : Clauses)
                if (Text.compare(First, Clause.size(), Clause) == 0) return true;
        }
        return false;
    }

    bool QuotedText() {
        const size_t End = Source.find('"', At + 1);
        if (End == std::string_view::npos) return Fail("a quoted text is never closed");
        const uint32_t First = Line;
        CountLines(At, End);
        Result.Tokens.push_back({TTokenKind::Text, Source.substr(At + 1, End - At - 1), First});
        At = End + 1;
        return true;
    }

    // 'ABCD'H and '0101'B, which only default values use.
    bool BinaryOrHex() {
        const size_t End = Source.find('\'', At + 1);
        if (End == std::string_view::npos) return Fail("a quoted binary or hex value is never closed");
        CountLines(At, End);
        const size_t After = End + 1 < Source.size() && IsWordChar(Source[End + 1]) ? End + 2 : End + 1;
        Take(TTokenKind::Number, After);
        return true;
    }
};

}  // namespace

TTokens Tokenize(std::string_view Source) { return TLexer(Source).Run(); }

}  // namespace kerrowan::mib
