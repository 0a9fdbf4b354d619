# SPDX-License-Identifier: MIT
# Entry points for users and CI. `make test` and `make demo` work on a fresh Debian machine:
# they install what is missing, configure, build and run. Each step prints one line saying
# what it does; the build shows one line per target (no per-file lines, no folder changes),
# warnings and errors as the compiler gives them.
MAKEFLAGS += --no-print-directory
BUILD    ?= build
JOBS     ?= $(shell nproc)
PREFIX   ?= /usr/local
SUDO     := $(shell [ "$$(id -u)" = 0 ] || echo sudo)
# Further cmake options for every build directory this Makefile configures, such as
# CMAKE_OPTIONS=-DBRIMA_WERROR=ON (what .ci/run passes) or another compiler.
CMAKE_OPTIONS ?=

# Debian packages the build and the tests need (the tests talk to GNU sharutils and Python, and
# run one engine test under valgrind; the editor needs GTK 3 and GtkSourceView 4, and its tests
# an X server with a window manager, real key events, screenshots, a session bus and the
# accessibility bus).
PACKAGES := cmake g++ make regina-rexx libregina3-dev googletest libgtest-dev sharutils python3 \
            valgrind pkg-config libgtk-3-dev libgtksourceview-4-dev xvfb openbox xdotool imagemagick x11-utils \
            dbus at-spi2-core python3-pyatspi gir1.2-gtk-3.0

.PHONY: deps build test demo clean bench fuzz soak install uninstall deb test-deb

deps:
	@missing=""; for p in $(PACKAGES); do \
	  dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q 'install ok installed' || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
	  echo "installing:$$missing"; \
	  $(SUDO) apt-get update -qq && DEBIAN_FRONTEND=noninteractive $(SUDO) apt-get install -y -qq $$missing; \
	fi

$(BUILD)/CMakeCache.txt:
	@echo "== configuring into $(BUILD)/"
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_RULE_MESSAGES=OFF \
	  --log-level=WARNING $(CMAKE_OPTIONS)

build: $(BUILD)/CMakeCache.txt
	@echo "== building into $(BUILD)/ with $(JOBS) jobs"
	@cmake --build $(BUILD) -j $(JOBS)

test: deps
	@$(MAKE) build
	@echo "== running the tests (a failing test prints its output)"
	@REGINA_ADDON_DIR=$(abspath $(BUILD))/lib ctest --test-dir $(BUILD) --output-on-failure --progress -j $(JOBS)

# The demo builds only the libraries and programs it runs (target demo_programs); `make test`
# builds the rest.
demo: deps $(BUILD)/CMakeCache.txt
	@echo "== building the demo's libraries and programs into $(BUILD)/ with $(JOBS) jobs"
	@cmake --build $(BUILD) -j $(JOBS) --target demo_programs
	@sh examples/run-demo.sh $(abspath $(BUILD))

clean:
	rm -rf $(BUILD)

# The benchmark: our engine and CRC beside zlib, LZ4 and zstd, then the REXX functions beside
# gzip, then peak memory up to a 1 GiB file, then one large file on many cores beside pigz and
# zstd -T. A Release build of its own in build-bench.
# BENCH_QUICK=1 shrinks the file runs so a run stays short. The run's output becomes
# bench/RESULTS.md (bench/README.md says how to read it; bench/LOG.md is the dated log).
BENCH_BUILD    ?= build-bench
BENCH_PACKAGES := libdeflate-dev zlib1g-dev liblz4-dev libzstd-dev gzip pigz zstd

bench:
	$(MAKE) deps PACKAGES="$(PACKAGES) $(BENCH_PACKAGES)"
	cmake -S . -B $(BENCH_BUILD) -DCMAKE_BUILD_TYPE=Release
	cmake --build $(BENCH_BUILD) -j $(JOBS) --target brima_bench brima brima_cli
	{ $(BENCH_BUILD)/bin/brima_bench $(if $(filter-out 0,$(BENCH_QUICK)),--quick); \
	  echo $$? > $(BENCH_BUILD)/bench-status; } | tee $(BENCH_BUILD)/bench-output.txt
	@[ "$$(cat $(BENCH_BUILD)/bench-status)" = 0 ]
	sh bench/write_results.sh $(BENCH_BUILD)/bench-output.txt > bench/RESULTS.md
	@echo "== bench/RESULTS.md holds this run"

# Sanitizer runs, each in a build directory of its own: the whole suite (unit tests and the
# REXX programs through the interpreter) under AddressSanitizer and UndefinedBehaviorSanitizer,
# and the threaded tests (label "threads") under ThreadSanitizer. The interpreter is not
# instrumented; cmake/RexxTest.cmake preloads the sanitizer runtime into it.
ASAN_BUILD ?= build-asan
TSAN_BUILD ?= build-tsan

.PHONY: test-asan test-tsan

test-asan: deps
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSANITIZE=address,undefined \
	  $(CMAKE_OPTIONS)
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	REGINA_ADDON_DIR=$(abspath $(ASAN_BUILD))/lib ctest --test-dir $(ASAN_BUILD) --output-on-failure -j $(JOBS)

# The suite built with clang in a build directory of its own, so that both compilers' warnings
# are seen.
CLANG_BUILD ?= build-clang

.PHONY: test-clang

test-clang:
	$(MAKE) deps PACKAGES="$(PACKAGES) $(FUZZ_PACKAGES)"
	$(MAKE) test BUILD=$(CLANG_BUILD) \
	  CMAKE_OPTIONS="$(CMAKE_OPTIONS) -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++"

test-tsan: deps
	cmake -S . -B $(TSAN_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSANITIZE=thread $(CMAKE_OPTIONS)
	cmake --build $(TSAN_BUILD) -j $(JOBS)
	REGINA_ADDON_DIR=$(abspath $(TSAN_BUILD))/lib ctest --test-dir $(TSAN_BUILD) --output-on-failure --no-tests=error -L threads -j $(JOBS)

# The libFuzzer targets of fuzz/, built with clang under ASan and UBSan in build-fuzz; each
# runs FUZZ_SECONDS (default 60), one after the other.
FUZZ_BUILD     ?= build-fuzz
FUZZ_SECONDS   ?= 60
FUZZ_PACKAGES  := clang libclang-rt-14-dev

fuzz:
	$(MAKE) deps PACKAGES="$(PACKAGES) $(FUZZ_PACKAGES)"
	cmake -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
	  -DCMAKE_CXX_COMPILER=clang++ -DBRIMA_FUZZ=ON -DSANITIZE=address,undefined $(CMAKE_OPTIONS)
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzz_targets
	fuzz/run.sh $(FUZZ_BUILD) $(FUZZ_SECONDS)

# The long run, outside `make test`: a file larger than 4 GiB through PKCompressFile and
# PKDecompressFile, checked with cmp and an independent CRC-32. Needs about 3 times the file's
# size free in SOAK_DIR (default: build/soak); removes its files when it is done.
SOAK_DIR  ?= $(CURDIR)/$(BUILD)/soak
SOAK_SIZE ?= 4500000000

soak: deps
	$(MAKE) build
	tests/soak/soak.sh $(CURDIR)/$(BUILD) $(SOAK_DIR) $(SOAK_SIZE)

# Installing: the three libraries and the platform library into PREFIX/lib, brima, unbrima and
# the host editor into PREFIX/bin, brima.1 into PREFIX/share/man/man1 (cmake/Install.cmake).
# Nothing outside PREFIX is written: for the default PREFIX ldconfig is run, for another one
# the install prints how to let the interpreter find PREFIX/lib. `make uninstall` removes
# exactly what the last install from $(BUILD) wrote, as listed in its install_manifest.txt,
# and the folders the install created when they are left empty.
install: build
	cmake --install $(BUILD) --prefix $(PREFIX)

uninstall:
	cmake -DMANIFEST=$(abspath $(BUILD))/install_manifest.txt -P cmake/Uninstall.cmake

# Debian packages, built by debhelper from debian/ (dpkg-buildpackage -b) in a copy of the
# source tree in DEB_BUILD/src, so the tree itself stays clean; the packages (.deb, with the
# -dbgsym ones) and the .buildinfo and .changes are left in DEB_BUILD. The tests are left out
# of the package build (the nocheck profile): `make test` runs them. debian/rules alone
# configures it (CMAKE_OPTIONS does not reach it), as it would on a Debian build machine. What
# the build needs is installed first when it is missing (apt-get build-dep on debian/control). `make test-deb`
# checks the packages with lintian, installs them on this machine with apt-get, checks that
# Regina, brima, lumar, pkg-config and a C program find what they installed, purges them and
# checks that nothing is left; it needs root and changes the machine, so it is not part of
# `make test` (.ci/run runs it).
DEB_BUILD    ?= build-deb
DEB_PACKAGES := dpkg-dev debhelper
DEB_OPTIONS  := nocheck parallel=$(JOBS)

deb:
	@$(MAKE) deps PACKAGES="$(DEB_PACKAGES)"
	@dpkg-checkbuilddeps -Pnocheck 2>/dev/null || { \
	  echo "installing the build dependencies of debian/control"; \
	  $(SUDO) apt-get update -qq && DEBIAN_FRONTEND=noninteractive \
	    $(SUDO) apt-get build-dep -y -qq -Pnocheck ./; }
	@echo "== building the Debian packages in $(DEB_BUILD)/src"
	@rm -rf $(DEB_BUILD) && mkdir -p $(DEB_BUILD)/src
	@tar -cf - --exclude=./.git --exclude='./build*' --exclude=./debian/.debhelper \
	  --exclude='./obj-*' --exclude=./fuzz/corpus-work --exclude=__pycache__ . \
	  | tar -C $(DEB_BUILD)/src -xf -
	@cd $(DEB_BUILD)/src && DEB_BUILD_OPTIONS="$(DEB_OPTIONS)" \
	  dpkg-buildpackage -b -us -uc -Pnocheck >../build.log 2>&1 \
	  || { tail -40 ../build.log; echo "dpkg-buildpackage failed: $(DEB_BUILD)/build.log"; exit 1; }
	@rm -rf $(DEB_BUILD)/src
	@# A call that libbrimaengine exports and debian/libbrimaengine1.symbols does not list yet
	@# (one that is listed but gone fails the build).
	@! grep -A20 '^dpkg-gensymbols: warning' $(DEB_BUILD)/build.log | grep -E '^(dpkg-gensymbols|\+ )' \
	  || echo "add the calls marked + to debian/libbrimaengine1.symbols"
	@ls $(DEB_BUILD)/*.deb

LINT_PACKAGES := lintian

test-deb: deb
	@$(MAKE) deps PACKAGES="$(LINT_PACKAGES)"
	@echo "== lintian on every package"
	@lintian --fail-on error,warning --info $(DEB_BUILD)/*.deb
	@tests/packages/deb_roundtrip.sh $(CURDIR)/$(DEB_BUILD)
