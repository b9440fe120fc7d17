# The front door: every target installs what is missing, configures and builds.
BUILD_DIR      ?= build
SANITIZE_DIR   ?= build-sanitize
FUZZ_DIR       ?= build-fuzz
FUZZ_SECONDS   ?= 60
BENCH_DIR      ?= build-bench
BENCH_REPS     ?= 10
CMAKE          ?= cmake
CTEST          ?= ctest
JOBS           ?= $(shell nproc)

.PHONY: all deps build run demo test test-normal test-sanitize fuzz bench clean

all: build

deps:
	@scripts/install-deps

build: deps
	$(CMAKE) -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
	$(CMAKE) --build $(BUILD_DIR) -j $(JOBS)

# Opens the window; port 162 needs root or CAP_NET_BIND_SERVICE (see README).
run: build
	@if [ -z "$${DISPLAY:-}$${WAYLAND_DISPLAY:-}" ]; then \
	  echo "No display to open the window on: use 'make demo' to see it run under a virtual display."; \
	  exit 1; \
	fi
	$(BUILD_DIR)/src/kerrowan

# The whole path as a person sees it, on a virtual display, ending in docs/window.png.
demo: build
	scripts/demo $(BUILD_DIR)/src/kerrowan docs/window.png

# The suite twice: as built for use, and with AddressSanitizer and
# UndefinedBehaviorSanitizer stopping at the first report.
test: test-normal test-sanitize

test-normal: build
	$(CTEST) --test-dir $(BUILD_DIR) --output-on-failure -j $(JOBS)

test-sanitize: deps
	$(CMAKE) -S . -B $(SANITIZE_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKERROWAN_SANITIZE=ON
	$(CMAKE) --build $(SANITIZE_DIR) -j $(JOBS)
	ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  $(CTEST) --test-dir $(SANITIZE_DIR) --output-on-failure -j $(JOBS)

# Every fuzz target for FUZZ_SECONDS each, built with clang, libFuzzer, ASan and UBSan.
fuzz: deps
	$(CMAKE) -S . -B $(FUZZ_DIR) -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DKERROWAN_FUZZ=ON -DKERROWAN_TESTS=OFF -DKERROWAN_UI=OFF
	$(CMAKE) --build $(FUZZ_DIR) -j $(JOBS)
	scripts/run-fuzzers $(FUZZ_DIR) $(FUZZ_SECONDS)

# Decoding and receiving speed beside their references, in a Release build;
# the repetitions run interleaved and the table uses their medians.
bench: deps
	$(CMAKE) -S . -B $(BENCH_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release -DKERROWAN_BENCH=ON \
	  -DKERROWAN_TESTS=OFF -DKERROWAN_UI=OFF
	$(CMAKE) --build $(BENCH_DIR) -j $(JOBS)
	$(BENCH_DIR)/bench/trap_bench --benchmark_repetitions=$(BENCH_REPS) --benchmark_enable_random_interleaving=true \
	  --benchmark_report_aggregates_only=true --benchmark_out=$(BENCH_DIR)/bench.json --benchmark_out_format=json
	bench/ratios $(BENCH_DIR)/bench.json

clean:
	rm -rf $(BUILD_DIR) $(SANITIZE_DIR) $(FUZZ_DIR) $(BENCH_DIR)
