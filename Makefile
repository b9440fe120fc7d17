# The front door: every target installs what is missing, configures and builds.
BUILD_DIR      ?= build
SANITIZE_DIR   ?= build-sanitize
CMAKE          ?= cmake
CTEST          ?= ctest
JOBS           ?= $(shell nproc)

.PHONY: all deps build run demo test test-normal test-sanitize clean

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

clean:
	rm -rf $(BUILD_DIR) $(SANITIZE_DIR)
