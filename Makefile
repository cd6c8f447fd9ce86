# Thin wrapper over CMake presets.
SHELL := /bin/sh
JOBS ?= $(shell nproc 2>/dev/null || echo 4)

# ccache lives outside the clone and ignores the clone's folder, so a clean
# clone elsewhere reuses earlier objects.
export CCACHE_DIR ?= $(HOME)/.cache/kez-qz-manager-ccache
export CCACHE_BASEDIR := $(CURDIR)
export CCACHE_NOHASHDIR := 1
export CCACHE_MAXSIZE ?= 20G

# Debian 12's clang tools, named by version so every machine formats alike.
CLANG_VERSION := 14
CLANG_FORMAT := clang-format-$(CLANG_VERSION)
CLANG_TIDY := clang-tidy-$(CLANG_VERSION)
SOURCES_FIND := find src tests bench tools \( -name '*.h' -o -name '*.cpp' \) -print0

.PHONY: all deps build build-nogui build-fuzz run install test test-roads-full test-nogui test-asan test-release fuzz bench bench-quick format format-check tidy tidy-changed clean

all: build

deps:
	@scripts/install-deps

build: deps
	@scripts/check-disk build/debug 6
	cmake --preset debug
	cmake --build --preset debug -j $(JOBS)

# Builds the console and starts it against the demo server (made on the first run).
run:
	@JOBS=$(JOBS) scripts/run

# The optimised programs, their desktop entry, icons and the services' units under PREFIX
# (DESTDIR, when set, is put in front, as packages stage them).
PREFIX ?= /usr/local
install: deps
	@scripts/check-disk build/release 2
	cmake --preset default
	cmake --build --preset default -j $(JOBS) --target kez-qz-manager kez_chartview qzpeer_kez_import qzserver qzagent qzpeer kez_theme_icons
	cmake --install build/release --prefix $(PREFIX)

test: build
	ctest --preset debug

# The roads at their full sizes (label roads-full), which the default run leaves out.
test-roads-full: build
	ctest --test-dir build/debug -L '^roads-full$$' --output-on-failure -j 4

# The tree without the window layer, which test-nogui tests.
build-nogui: deps
	@scripts/check-disk build/nogui 3
	cmake --preset nogui
	cmake --build --preset nogui -j $(JOBS)

test-nogui: build-nogui
	ctest --preset nogui

# The debug build carries ASan and UBSan, so its suite is the sanitizers' suite.
test-asan: test

# The suite of the optimised build that `make bench` makes.
test-release: deps
	@scripts/check-disk build/release 2
	cmake --preset default
	cmake --build --preset default -j $(JOBS)
	ctest --preset default

# The clang build of the fuzz targets, which fuzz runs.
build-fuzz: deps
	cmake --preset fuzz
	cmake --build --preset fuzz -j $(JOBS)

# Every fuzz target of the clang build, each for FUZZ_SECONDS from its corpus, side by side.
FUZZ_SECONDS ?= 60
fuzz: build-fuzz
	@rm -f build/fuzz/fuzz-results/*.txt
	KEZ_FUZZ_SECONDS=$(FUZZ_SECONDS) ctest --preset fuzz -L '^fuzz-run$$' -j $(JOBS) \
	    --timeout $$(( $(FUZZ_SECONDS) * 2 + 120 ))
	@cat build/fuzz/fuzz-results/*.txt

# BENCH names the programs to run (e.g. BENCH="remote login"); empty runs every one.
BENCH ?=
bench: deps
	@scripts/check-disk build/release 5
	cmake --preset default
	cmake --build --preset default -j $(JOBS)
	scripts/run-bench $(BENCH)

# The figures on the hot paths, for a developer's loop: rows and the list, a folder opened, a
# drag, notifications, the properties sheet, the login and the start-up.
BENCH_QUICK := rows listctrl explore dragover notifications properties login startup
bench-quick: deps
	@scripts/check-disk build/release 4
	cmake --preset default
	cmake --build --preset default -j $(JOBS) --target $(addprefix bench_,$(BENCH_QUICK))
	scripts/run-bench $(BENCH_QUICK)

format: deps
	@$(SOURCES_FIND) | xargs -0 -r -n 100 -P $(JOBS) $(CLANG_FORMAT) -i

format-check: deps
	@$(SOURCES_FIND) | xargs -0 -r -n 100 -P $(JOBS) $(CLANG_FORMAT) --dry-run --Werror

# clang-tidy with .clang-tidy over the debug sources that match TIDY_FILES (a regex), from the
# compile commands of the tidy preset: gcc's precompiled headers are no input for clang.
TIDY_FILES ?= (src|tools)/.*\.cpp
tidy: deps
	cmake --preset tidy
	cmake --build build/tidy --target kez_kezrpc_generated
	run-clang-tidy-$(CLANG_VERSION) -clang-tidy-binary $(CLANG_TIDY) -p build/tidy -j $(JOBS) -quiet \
	    '$(CURDIR)/$(TIDY_FILES)$$'

# clang-tidy over the .cpp files of src/ and tools/ changed since the commit in .ci/tidy-base
# (TIDY_BASE overrides it).
TIDY_BASE ?=
tidy-changed: deps
	@JOBS=$(JOBS) CLANG_VERSION=$(CLANG_VERSION) scripts/tidy-changed $(TIDY_BASE)

clean:
	rm -rf build
