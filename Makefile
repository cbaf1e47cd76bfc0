# A thin front for the CMake presets. Every target first installs whatever packages.txt names and the machine lacks.

JOBS ?= $(shell nproc)
FUZZ_SECONDS ?= 60
PYTHON = /usr/bin/python3 -B

.PHONY: build host run test bench fuzz lint clean packages
.NOTPARALLEL:

build: build/firmware/build.ninja
	cmake --build --preset firmware -j $(JOBS)

host: build/host/build.ninja
	cmake --build --preset host -j $(JOBS)

run: build
	tools/vm run --state build/machine --usb build/usb

test: build host
	ctest --preset host -j $(JOBS)
	tools/fuzz 3
	$(PYTHON) -m pytest -q -n $$(( ($(JOBS) + 2) / 3 ))

bench: build
	cmake --build --preset firmware -j $(JOBS) --target host_bench
	tools/bench

fuzz: host
	tools/fuzz $(FUZZ_SECONDS)

lint: build/host/build.ninja
	cmake --build --preset host -j $(JOBS) --target generated_headers
	JOBS=$(JOBS) tools/lint

clean:
	rm -rf build/firmware build/host build/fuzz

packages:
	@tools/install-packages

build/%/build.ninja: | packages
	cmake --preset $*
