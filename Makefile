# make build           the program at build/vimetra
# make run ARGS="..."  runs it (no ARGS: the window)
# make test            builds and runs every test, then again under
#                      AddressSanitizer and UndefinedBehaviorSanitizer
# make fuzz            runs the libFuzzer targets for a few minutes
JOBS ?= $(shell nproc)
XVFB = xvfb-run -a -s "-screen 0 1280x1024x24"

.PHONY: build run test test-plain test-sanitize deps clean bench fuzz install

deps:
	@sh scripts/install-deps

build: deps
	cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	cmake --build build -j $(JOBS)

run: build
	./build/vimetra $(ARGS)

test-plain: build
	cd build && $(XVFB) ctest --output-on-failure -j $(JOBS)

test-sanitize: deps
	cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DVIMETRA_SANITIZE=ON >/dev/null
	cmake --build build-asan -j $(JOBS)
	cd build-asan && $(XVFB) ctest --output-on-failure -j $(JOBS)

test: test-plain test-sanitize

# PREFIX=/usr/local by default; DESTDIR is honoured.
PREFIX ?= /usr/local
install: build
	cmake --install build --prefix $(PREFIX)

# Every fuzz target for FUZZ_SECONDS each (default 60).
fuzz: deps
	bash scripts/fuzz

clean:
	rm -rf build build-asan build-bench build-fuzz
