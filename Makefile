# Shortcuts over CMake and CTest; see README.md.
BUILD ?= build
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=Release
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: all configure build show board test bench pictures readme install uninstall package clean

all: build

configure:
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS)

build: configure
	cmake --build $(BUILD) -j $(JOBS)

# Each program and only what it needs (the console library, the SDL2
# module, the board picture); no test.
show: configure
	cmake --build $(BUILD) -j $(JOBS) --target hairylar
	$(BUILD)/show/hairylar

board: configure
	cmake --build $(BUILD) -j $(JOBS) --target flipsie
	cd $(BUILD)/board && ./flipsie

test: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

# The performance figures (bench/README.md): the programs in a pseudo-
# terminal, the in-process benchmarks, and peak memory also in a build
# without SDL2.
bench: build
	cmake -S . -B $(BUILD)-nosdl $(CMAKE_FLAGS) -DCMAKE_DISABLE_FIND_PACKAGE_SDL2=ON -DBUILD_TESTING=OFF
	cmake --build $(BUILD)-nosdl -j $(JOBS) --target hairylar flipsie
	bench/run --build $(BUILD) --no-sdl-build $(BUILD)-nosdl

pictures: build
	$(BUILD)/tools/screen_pictures --board-dir $(BUILD)/board docs/pictures

# The README's table of settings made anew from the help table
# (console/host/help_table.cpp), which --help and the manual pages come
# from as well.
readme: configure
	cmake --build $(BUILD) -j $(JOBS) --target readme

install: build
	cmake --install $(BUILD) --prefix $(or $(PREFIX),$(HOME)/.local)

# Removes what the last `make install` put in place (CMake's manifest).
uninstall:
	cmake --build $(BUILD) --target uninstall

# The Debian packages of debian/ (hairylark, libhairylark-console-dev),
# built by dpkg-buildpackage in a copy of this tree; the .deb files land in
# $(BUILD)-package.
package:
	packaging/build-packages $(BUILD)-package $(JOBS)

clean:
	rm -rf $(BUILD) $(BUILD)-nosdl $(BUILD)-package $(WEB_BUILD)

# The pages in a browser (web/README.md). `make web` builds $(WEB_BUILD)/web/
# with Debian's emscripten; `make web-test` runs the pure tests under node
# and the pages in headless Chromium (tests/web/run); `make bench-web`
# measures the pages' figures (bench/README.md).
WEB_BUILD ?= build-web
WEB_CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=Release
.PHONY: web web-test bench-web
web web-test bench-web: export NODE_PATH = /usr/share/nodejs

web:
	@command -v emcc > /dev/null || { echo "make web: emscripten is not installed: sudo apt-get install emscripten" >&2; exit 1; }
	emcmake cmake -S . -B $(WEB_BUILD) $(WEB_CMAKE_FLAGS)
	cmake --build $(WEB_BUILD) -j $(JOBS)

web-test: build
	tests/web/run --web-build $(WEB_BUILD) --native-build $(BUILD)

bench-web: build web
	node bench/pages.mjs --web-build $(WEB_BUILD) --native-build $(BUILD)
