# The front door: every target installs what is missing, configures and
# builds through the presets in CMakePresets.json (an IDE that reads them
# builds the same way), then does its work.
FUZZ_SECONDS   ?= 60
BENCH_REPS     ?= 10
CMAKE          ?= cmake
CTEST          ?= ctest
JOBS           ?= $(shell nproc)
# The version, as the project names it once in CMakeLists.txt.
VERSION := $(shell sed -n 's/^project.kerrowan VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
# Set to a PNG path to keep a picture of the 32-bit Windows window from test-win32.
WINDOWS_SCREENSHOT ?=
# The Windows suites run one test at a time: Wine 8.0's server crashes when
# a process asks it for every process's handles while another process is
# starting (its handle table still empty), and libgcrypt asks just that as
# it first gathers entropy, in nearly every suite.
WINE_JOBS      ?= 1

.PHONY: all deps deps-windows deps-package build run demo test test-normal test-sanitize fuzz bench \
        windows test-windows test-win32 package test-package package-windows roots clean

all: build

deps:
	@scripts/install-deps

deps-windows:
	@scripts/install-deps windows

deps-package:
	@scripts/install-deps package

build: deps
	$(CMAKE) --preset default
	$(CMAKE) --build --preset default -j $(JOBS)

# Opens the window; port 162 needs root, or the port helper given
# CAP_NET_BIND_SERVICE (see README).
# Only the program is built, and only where there is a display to open it on.
run:
	@if [ -z "$${DISPLAY:-}$${WAYLAND_DISPLAY:-}" ]; then \
	  echo "No display to open the window on: use 'make demo' to see it run under a virtual display."; \
	  exit 1; \
	fi
	@scripts/install-deps
	$(CMAKE) --preset default
	$(CMAKE) --build --preset default -j $(JOBS) --target kerrowan
	build/src/kerrowan

# The whole path as a person sees it, on a virtual display, ending in
# window.png (an SNMPv1 trap) and window-v2c.png (an SNMPv2c trap) in
# DEMO_PICTURES; make demo DEMO_PICTURES=docs refreshes the README's. Only
# the program and its port helper are built.
DEMO_PICTURES ?= build/demo
demo: deps
	$(CMAKE) --preset default
	$(CMAKE) --build --preset default -j $(JOBS) --target kerrowan kerrowan-bind
	scripts/demo build/src/kerrowan $(DEMO_PICTURES)

# The suite twice: as built for use, and with AddressSanitizer and
# UndefinedBehaviorSanitizer stopping at the first report.
test: test-normal test-sanitize

test-normal: build
	$(CTEST) --preset default -j $(JOBS)

test-sanitize: deps
	$(CMAKE) --preset sanitize
	$(CMAKE) --build --preset sanitize -j $(JOBS)
	$(CTEST) --preset sanitize -j $(JOBS)

# Every fuzz target for FUZZ_SECONDS each, built with clang, libFuzzer, ASan and UBSan.
fuzz: deps
	$(CMAKE) --preset fuzz
	$(CMAKE) --build --preset fuzz -j $(JOBS)
	scripts/run-fuzzers build-fuzz $(FUZZ_SECONDS)

# Decoding and receiving speed beside their references, in a Release build;
# the repetitions run interleaved and the table uses their medians.
bench: deps
	$(CMAKE) --preset bench
	$(CMAKE) --build --preset bench -j $(JOBS)
	build-bench/bench/trap_bench --benchmark_repetitions=$(BENCH_REPS) --benchmark_enable_random_interleaving=true \
	  --benchmark_report_aggregates_only=true --benchmark_out=build-bench/bench.json --benchmark_out_format=json
	QT_QPA_PLATFORM=offscreen tests/run-on-port-162 build-bench/bench/window_bench \
	  --benchmark_out=build-bench/window.json --benchmark_out_format=json --benchmark_report_aggregates_only=true
	bench/ratios build-bench/bench.json build-bench/window.json

# kerrowan.exe for 32-bit Windows (build-win32/src) and its 64-bit twin
# (build-win64/src), static, cross-built with MinGW-w64.
windows: deps-windows
	$(CMAKE) --preset win32
	$(CMAKE) --build --preset win32 -j $(JOBS) --target kerrowan kerrowan-listen
	$(CMAKE) --preset win64
	$(CMAKE) --build --preset win64 -j $(JOBS) --target kerrowan kerrowan-listen

# The 32-bit program inspected (its suites run under the 32-bit Wine, in
# test-win32); the 64-bit one's suites and window run under Wine in a
# network namespace of their own; the core's suites built for 32-bit Linux
# run under qemu-i386.
test-windows: windows
	$(CTEST) --preset win32
	$(CMAKE) --build --preset win64 -j $(JOBS)
	tests/windows/run-in-wine build-win64/wineprefix $(CTEST) --preset win64 -j $(WINE_JOBS)
	$(CMAKE) --preset linux32
	$(CMAKE) --build --preset linux32 -j $(JOBS)
	$(CTEST) --preset linux32 -j $(JOBS)

# The 32-bit Windows program itself, and the core's suites built for it,
# under the 32-bit Wine of an i386 Debian root made once under build-i386
# (needs root, and Linux 6.7 or later for a binfmt_misc of its own).
test-win32: deps-windows deps-package
	$(CMAKE) --preset win32-wine
	$(CMAKE) --build --preset win32-wine -j $(JOBS)
	KERROWAN_SCREENSHOT=$(if $(WINDOWS_SCREENSHOT),$(abspath $(WINDOWS_SCREENSHOT))) \
	  tests/win32/run-in-i386-wine build-i386 $(CTEST) --preset win32-wine -j $(WINE_JOBS)

# The Debian roots test-win32 and test-package run in, made once and kept
# (build-i386 and build-chroot): mostly downloading and unpacking, which CI
# does while it builds and tests the rest. Needs root.
roots: deps-windows deps-package
	tests/win32/run-in-i386-wine build-i386 true
	tests/package/make-base build-chroot

# The .deb (build-release/kerrowan_VERSION_ARCH.deb): the program, its menu
# entry, icon and AppStream metadata, and the port right granted on install.
package: deps
	$(CMAKE) --preset release
	$(CMAKE) --build --preset release -j $(JOBS)
	cpack --preset deb

# The .deb installed with apt-get into a fresh Debian 12 root and used there
# by a plain user, then removed; needs root.
test-package: package deps-package
	tests/package/test-package build-release build-chroot
	tests/package/test-listen-package build-release build-chroot

# kerrowan-VERSION-win32.zip and kerrowan-VERSION-win64.zip, each the program
# and a README.txt.
package-windows: windows
	cpack --preset win32
	cpack --preset win64
	tests/package/check-windows-zip build-win32/kerrowan-$(VERSION)-win32.zip $(VERSION) win32
	tests/package/check-windows-zip build-win64/kerrowan-$(VERSION)-win64.zip $(VERSION) win64

clean:
	rm -rf build build-sanitize build-fuzz build-bench build-release build-win32 build-win64 build-win32-wine build-linux32 build-chroot build-i386
