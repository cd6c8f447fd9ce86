# Thin wrapper over CMake presets.
SHELL := /bin/sh
JOBS ?= $(shell nproc 2>/dev/null || echo 4)

# ccache lives outside the clone and ignores the clone's folder, so a clean
# clone elsewhere reuses earlier objects.
export CCACHE_DIR ?= $(HOME)/.cache/kez-qz-manager-ccache
export CCACHE_BASEDIR := $(CURDIR)
export CCACHE_NOHASHDIR := 1
export CCACHE_MAXSIZE ?= 5G

.PHONY: all deps build test test-nogui test-asan bench format clean

all: build

deps:
	@scripts/install-deps

build: deps
	cmake --preset debug
	cmake --build --preset debug -j $(JOBS)

test: build
	ctest --preset debug

test-nogui: deps
	cmake --preset nogui
	cmake --build --preset nogui -j $(JOBS)
	ctest --preset nogui

test-asan: deps
	cmake --preset asan
	cmake --build --preset asan -j $(JOBS)
	ctest --preset asan

bench: deps
	cmake --preset default
	cmake --build --preset default -j $(JOBS)
	@for b in build/release/bench/bench_*; do \
	    [ -x "$$b" ] || continue; echo "== $$b"; "$$b" || exit 1; done

format:
	@find src tests bench tools -name '*.h' -o -name '*.cpp' 2>/dev/null | xargs -r clang-format -i

clean:
	rm -rf build
