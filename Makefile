# Entry points for users and CI. `make test` and `make demo` work on a fresh Debian machine:
# they install what is missing, configure, build and run.
BUILD    ?= build
JOBS     ?= $(shell nproc)
PREFIX   ?= /usr/local
SUDO     := $(shell [ "$$(id -u)" = 0 ] || echo sudo)

# Debian packages the build and the tests need (the tests talk to GNU sharutils and Python).
PACKAGES := cmake g++ make regina-rexx libregina3-dev googletest libgtest-dev sharutils python3

.PHONY: deps build test demo clean bench fuzz soak install uninstall

deps:
	@missing=""; for p in $(PACKAGES); do \
	  dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q 'install ok installed' || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
	  echo "installing:$$missing"; \
	  $(SUDO) apt-get update -qq && DEBIAN_FRONTEND=noninteractive $(SUDO) apt-get install -y -qq $$missing; \
	fi

$(BUILD)/CMakeCache.txt:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo

build: $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS)

test: deps
	$(MAKE) build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

demo: deps
	$(MAKE) build
	LD_LIBRARY_PATH=$(CURDIR)/$(BUILD)/lib BUILD=$(CURDIR)/$(BUILD) sh examples/run-demo.sh

clean:
	rm -rf $(BUILD)

# The benchmark: our engine and CRC beside zlib, LZ4 and zstd, then the REXX functions beside
# gzip, then peak memory up to a 1 GiB file. A Release build of its own in build-bench.
# BENCH_QUICK=1 shrinks the file runs so a run stays short.
BENCH_BUILD    ?= build-bench
BENCH_PACKAGES := zlib1g-dev liblz4-dev libzstd-dev gzip

bench:
	$(MAKE) deps PACKAGES="$(PACKAGES) $(BENCH_PACKAGES)"
	cmake -S . -B $(BENCH_BUILD) -DCMAKE_BUILD_TYPE=Release
	cmake --build $(BENCH_BUILD) -j $(JOBS) --target brima_bench brima
	$(BENCH_BUILD)/bin/brima_bench $(if $(filter-out 0,$(BENCH_QUICK)),--quick)

# Installing: the three libraries and the platform library into PREFIX/lib, brima and the host
# editor into PREFIX/bin, brima.1 into PREFIX/share/man/man1 (cmake/Install.cmake). Installed
# as root, a PREFIX whose lib folder the loader does not search is registered in
# /etc/ld.so.conf.d; for the default PREFIX ldconfig is run. `make uninstall` removes exactly
# what the last install from $(BUILD) wrote, as listed in its install_manifest.txt.
install: build
	REXXLIBS_REGISTER_LIBDIR=1 cmake --install $(BUILD) --prefix $(PREFIX)

uninstall:
	cmake -DMANIFEST=$(abspath $(BUILD))/install_manifest.txt -P cmake/Uninstall.cmake
