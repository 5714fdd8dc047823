# make run     set up, build and start weirs
# make test    set up, build and run every test
# make bench   build and run the benchmarks
# make install PREFIX=/usr/local
# make fuzz    build the libFuzzer targets with clang, run each FUZZ_SECONDS

BUILD ?= build
PREFIX ?= /usr/local
CMAKE_FLAGS ?=
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

# Debian packages the build, the tests and the benchmarks need.
PACKAGES := cmake make g++ pkg-config libncurses-dev ncurses-base ncurses-term groff-base man-db mandoc \
            libgtest-dev libgmock-dev libbenchmark-dev libvterm-dev valgrind

SUDO := $(shell [ "$$(id -u)" = 0 ] || echo sudo)

.PHONY: all deps configure build run test bench install sanitize fuzz clean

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

# Each target runs on its own copy of its seed corpus; a failing input is left
# in $(FUZZ_BUILD) and the run stops there.
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 60
FUZZ_TARGETS := $(basename $(notdir $(wildcard fuzz/*_fuzz.cpp)))

fuzz:
	$(MAKE) deps PACKAGES="$(PACKAGES) clang libclang-rt-dev"
	cmake -S . -B $(FUZZ_BUILD) -DCMAKE_CXX_COMPILER=clang++ -DWEIRS_FUZZ=ON -DBUILD_TESTING=OFF
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target $(FUZZ_TARGETS)
	@for t in $(FUZZ_TARGETS); do \
	  mkdir -p $(FUZZ_BUILD)/corpus/$$t; \
	  if ! $(FUZZ_BUILD)/fuzz/$$t -max_total_time=$(FUZZ_SECONDS) -timeout=5 -print_final_stats=1 \
	      -artifact_prefix=$(FUZZ_BUILD)/$$t- $(FUZZ_BUILD)/corpus/$$t fuzz/corpus/$$t \
	      >$(FUZZ_BUILD)/$$t.log 2>&1; then \
	    cat $(FUZZ_BUILD)/$$t.log; echo "fuzz: $$t failed"; exit 1; \
	  fi; \
	  echo "$$t:"; grep -E '(DONE|stat::)' $(FUZZ_BUILD)/$$t.log; \
	done

clean:
	rm -rf build build-sanitize $(FUZZ_BUILD)
