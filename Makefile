# These install what is missing (apt-get), then:
# make run                 build and start weirs
# make test                build and run every test
# make bench               build and run the benchmarks
# make bench-check         the whole program held to its cost limits (bench/cost_limits.cpp)
# make sanitize            the tests built with AddressSanitizer and UndefinedBehaviorSanitizer
# make clang               the tests built with clang
# make fuzz                build the libFuzzer targets with clang, run each FUZZ_SECONDS
# make package             the Debian package, build/weirs_<version>_<architecture>.deb
# make reproducible-check  two builds of the last commit give the same bytes
#
# These build with what is installed, and install no package:
# make                     (or make build) build
# make install PREFIX=/usr/local

BUILD ?= build
PREFIX ?= /usr/local
CMAKE_FLAGS ?=
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

# Debian packages the build, the tests and the benchmarks need; the steps
# that need more add theirs below.
PACKAGES := cmake make g++ pkg-config libncurses-dev ncurses-base ncurses-term groff-base man-db mandoc locales \
            libgtest-dev libbenchmark-dev libvterm-dev valgrind tmux foot-terminfo dash zsh

SUDO := $(shell [ "$$(id -u)" = 0 ] || echo sudo)
# apt-get waits for the dpkg lock held by another apt run (unattended upgrades
# on a freshly booted machine); apt 2.6 does not wait for the lock on the
# package lists that update takes, so update is tried again while it is held.
APT := $(SUDO) env DEBIAN_FRONTEND=noninteractive apt-get -qq -o DPkg::Lock::Timeout=600

.PHONY: all deps configure build run test bench bench-check install sanitize fuzz clang package reproducible-check clean

all: build

# The targets that promise set-up install what is missing before cmake runs;
# the others (make, make build, make install) build with what is there, and
# cmake says what is missing. Without dpkg-query and apt-get nothing is
# installed either way.
SETUP_GOALS := run test bench bench-check sanitize clang fuzz package reproducible-check
ifneq ($(filter $(SETUP_GOALS),$(MAKECMDGOALS)),)
configure: deps
endif

deps:
	@if ! command -v dpkg-query >/dev/null 2>&1 || ! command -v apt-get >/dev/null 2>&1; then \
	  echo "weirs: no dpkg-query or apt-get here: installing nothing, cmake says what is missing"; exit 0; \
	fi; \
	missing=$$(for p in $(PACKAGES); do \
	    dpkg-query -W -f='$${Status}\n' $$p 2>/dev/null | grep -q '^install ok installed' || echo $$p; \
	  done); \
	[ -n "$$missing" ] || exit 0; \
	echo "Installing:" $$missing; \
	for try in $$(seq 60); do \
	  errors=$$($(APT) update 2>&1) && break; \
	  case "$$errors" in *"Could not get lock"*) ;; *) try=60 ;; esac; \
	  if [ $$try = 60 ]; then echo "$$errors" >&2; exit 1; fi; \
	  echo "Waiting for another apt run to release the package lists..."; sleep 10; \
	done; \
	$(APT) install -y $$missing

# cmake runs again, on a fresh cache, whenever CMAKE_FLAGS differ from those
# the build folder was configured with (kept in $(BUILD)/cmake-flags).
configure:
	@if [ ! -f $(BUILD)/CMakeCache.txt ] || [ "$$(cat $(BUILD)/cmake-flags 2>/dev/null)" != '$(CMAKE_FLAGS)' ]; then \
	  echo cmake --fresh -S . -B $(BUILD) $(CMAKE_FLAGS); \
	  cmake --fresh -S . -B $(BUILD) $(CMAKE_FLAGS) && echo '$(CMAKE_FLAGS)' > $(BUILD)/cmake-flags; \
	fi

build: configure
	cmake --build $(BUILD) -j $(JOBS)

run: build
	$(BUILD)/weirs

# Each test's outcome is kept in $(BUILD)/ctest-results.xml (JUnit), where CI
# finds the tests that were skipped.
test: build
	cd $(BUILD) && rm -f ctest-results.xml && ctest --output-on-failure -j $(JOBS) --output-junit ctest-results.xml

bench: build
	$(BUILD)/bench/weir_bench
	$(BUILD)/bench/input_bench
	$(BUILD)/bench/cost_limits

# Fails when a figure is past its limit; the figures are printed either way.
bench-check: build
	$(BUILD)/bench/cost_limits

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

# The whole test suite built with clang.
clang: PACKAGES += clang
clang: deps
	$(MAKE) test BUILD=build-clang CMAKE_FLAGS="-DCMAKE_CXX_COMPILER=clang++ -DWEIRS_WERROR=ON"

# cpack needs dpkg-shlibdeps and file; CI checks the package with lintian and
# hardening-check (devscripts). The umask is set because cpack writes it into
# the package.
package: PACKAGES += dpkg-dev file lintian devscripts
package: build
	cd $(BUILD) && umask 022 && cpack

reproducible-check: PACKAGES += dpkg-dev file
reproducible-check: deps
	packaging/reproducible_check.sh

clean:
	rm -rf build build-*
