# Everything a fresh Debian 12 machine needs: `make run` runs the example app, `make test` runs
# every test. BUILD_DIR and BUILD_TYPE may be overridden (make test BUILD_TYPE=Debug).
BUILD_DIR ?= build
BUILD_TYPE ?= Release
JOBS ?= $(shell nproc)
export CCACHE_BASEDIR := $(CURDIR)

.PHONY: all deps configure build test bench run fuzz sanitize clean

all: build

deps:
	@bash scripts/deps.sh

$(BUILD_DIR)/build.ninja:
	cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE)

configure: deps $(BUILD_DIR)/build.ninja

build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

test: build
	cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS)

bench: build
	@bash scripts/run-bench.sh $(BUILD_DIR)

# Only the client (and what it links), not every test and benchmark.
run: configure
	cmake --build $(BUILD_DIR) -j $(JOBS) --target vorn
	@bash scripts/run-example.sh $(BUILD_DIR)

# libFuzzer entry points, built with clang in their own folder.
fuzz: deps
	CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVORN_FUZZ=ON
	cmake --build build-fuzz -j $(JOBS) --target vorn_fuzzers
	python3 fuzz/make_archive_seeds.py build-fuzz/seeds/app_archive

# Every test on a build with AddressSanitizer and UndefinedBehaviorSanitizer (float-cast-overflow
# included), in its own folder. Any finding fails the test that triggered it.
sanitize: deps
	cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVORN_SANITIZE=ON
	cmake --build build-sanitize -j $(JOBS)
	cd build-sanitize && \
	  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:detect_stack_use_after_return=0 \
	  LSAN_OPTIONS=suppressions=$(CURDIR)/tools/sanitize/lsan.supp:print_suppressions=0 \
	  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  ctest --output-on-failure -j $(JOBS)

clean:
	rm -rf $(BUILD_DIR) build-fuzz build-sanitize
