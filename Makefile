# make run     set up, build and start weirs
# make test    set up, build and run every test
# make bench   build and run the benchmarks
# make install PREFIX=/usr/local

BUILD ?= build
PREFIX ?= /usr/local
CMAKE_FLAGS ?=
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

# Debian packages the build, the tests and the benchmarks need.
PACKAGES := cmake make g++ pkg-config libncurses-dev ncurses-base ncurses-term groff-base man-db mandoc \
            libgtest-dev libgmock-dev libbenchmark-dev libvterm-dev valgrind

SUDO := $(shell [ "$$(id -u)" = 0 ] || echo sudo)

.PHONY: all deps configure build run test bench install sanitize clean

all: build

deps:
	@missing=$$(for p in $(PACKAGES); do \
	    dpkg-query -W -f='$${Status}\n' $$p 2>/dev/null | grep -q '^install ok installed' || echo $$p; \
	  done); \
	if [ -n "$$missing" ]; then \
	  if ! command -v apt-get >/dev/null 2>&1; then \
	    echo "weirs: please install these packages:" $$missing >&2; exit 1; \
	  fi; \
	  echo "Installing:" $$missing; \
	  $(SUDO) apt-get update -qq && \
	  DEBIAN_FRONTEND=noninteractive $(SUDO) apt-get install -y -qq $$missing; \
	fi

$(BUILD)/CMakeCache.txt: | deps
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS)

configure: deps $(BUILD)/CMakeCache.txt

build: configure
	cmake --build $(BUILD) -j $(JOBS)

run: build
	$(BUILD)/weirs

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

bench: build
	$(BUILD)/bench/weir_bench
	$(BUILD)/bench/interactive

install: build
	cmake --install $(BUILD) --prefix $(PREFIX)

# The whole test suite built with AddressSanitizer and UndefinedBehaviorSanitizer.
sanitize:
	$(MAKE) test BUILD=build-sanitize CMAKE_FLAGS="-DWEIRS_SANITIZE=ON -DWEIRS_WERROR=ON -DCMAKE_BUILD_TYPE=Debug"

clean:
	rm -rf build build-sanitize
