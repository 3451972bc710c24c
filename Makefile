# Two commands do all the set-up on a fresh machine:
#   make demo   builds and runs the host on the bundled example
#   make test   builds and runs every test
BUILD ?= build
JOBS  ?= $(shell nproc)
PACKAGES = cmake ninja-build g++ ccache pkg-config googletest libgtest-dev libgmock-dev \
           libbenchmark-dev zlib1g-dev nlohmann-json3-dev libcairo2-dev libfreetype-dev libgsf-1-dev \
           libsqlite3-dev python3-olefile fonts-dejavu-core

.PHONY: all deps configure build test demo bench fuzz sanitize clean

all: build

deps:
	@missing=""; for p in $(PACKAGES); do \
	  dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q "install ok installed" || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
	  echo "Installing:$$missing"; \
	  if [ "$$(id -u)" = 0 ]; then SUDO=""; else SUDO=sudo; fi; \
	  $$SUDO apt-get update -qq && DEBIAN_FRONTEND=noninteractive $$SUDO apt-get install -y -qq $$missing; \
	fi

$(BUILD)/build.ninja:
	cmake -S . -B $(BUILD) -G Ninja

configure: deps $(BUILD)/build.ninja

build: configure
	cmake --build $(BUILD) -j $(JOBS)

# Tests that need the real files of other tools skip when none are found
# ($$QUORIN_REALDATA, else ../shared/realdata); the count is printed last.
test: build
	@rm -f $(BUILD)/realdata-skips.txt
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS); rc=$$?; \
	  n=$$(cat realdata-skips.txt 2>/dev/null | wc -l); \
	  if [ "$$n" -gt 0 ]; then echo "Skipped for want of real files: $$n tests (set QUORIN_REALDATA to their folder)"; \
	  else echo "Skipped for want of real files: 0 tests"; fi; exit $$rc

demo: build
	./examples/run-demo.sh $(BUILD)

bench: deps
	cmake -S . -B $(BUILD) -G Ninja -DQUORIN_BENCH=ON
	cmake --build $(BUILD) -j $(JOBS)
	./bench/run.sh $(BUILD)

# libFuzzer with sanitizers over every reader and translation road (clang):
# FUZZ_SECONDS per target, FUZZ_TARGETS to pick some, FUZZ_PARALLEL targets at once.
fuzz: deps
	@command -v clang++ >/dev/null || { if [ "$$(id -u)" = 0 ]; then SUDO=""; else SUDO=sudo; fi; \
	  $$SUDO apt-get update -qq && DEBIAN_FRONTEND=noninteractive $$SUDO apt-get install -y -qq clang libclang-rt-14-dev; }
	JOBS=$(JOBS) ./tests/fuzz/run-fuzz.sh

# The whole tree and every test with the address and undefined-behaviour
# sanitizers (clang), in a build folder of its own. The plug-ins are shared
# objects the host loads: they and the programs share one sanitizer runtime,
# found through the programs' run path. Leaks are not reported. A fault
# found aborts the program, so that a test that runs the host as a child
# sees a signal, never a plain failure's exit code.
SANITIZE_BUILD ?= build-sanitize
SANITIZE_FLAGS = -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer -gline-tables-only
sanitize: deps
	@command -v clang++ >/dev/null && [ -e "$$(clang -print-file-name=libclang_rt.asan-x86_64.so)" ] || \
	  { if [ "$$(id -u)" = 0 ]; then SUDO=""; else SUDO=sudo; fi; \
	  $$SUDO apt-get update -qq && DEBIAN_FRONTEND=noninteractive $$SUDO apt-get install -y -qq clang libclang-rt-14-dev; }
	@rt=$$(dirname "$$(clang -print-file-name=libclang_rt.asan-x86_64.so)"); \
	  [ -f $(SANITIZE_BUILD)/build.ninja ] || CC=clang CXX=clang++ cmake -S . -B $(SANITIZE_BUILD) -G Ninja \
	  -DCMAKE_BUILD_TYPE=Sanitize -DCMAKE_C_FLAGS_SANITIZE="-O1 -DNDEBUG" -DCMAKE_CXX_FLAGS_SANITIZE="-O1 -DNDEBUG" \
	  -DCMAKE_C_FLAGS="$(SANITIZE_FLAGS)" -DCMAKE_CXX_FLAGS="$(SANITIZE_FLAGS)" \
	  -DCMAKE_SHARED_LINKER_FLAGS="$(SANITIZE_FLAGS) -shared-libasan -Wl,-rpath,$$rt" \
	  -DCMAKE_EXE_LINKER_FLAGS="$(SANITIZE_FLAGS) -shared-libasan -Wl,-rpath,$$rt"
	cmake --build $(SANITIZE_BUILD) -j $(JOBS)
	@cd $(SANITIZE_BUILD) && ASAN_OPTIONS=detect_leaks=0:abort_on_error=1:verify_asan_link_order=0 UBSAN_OPTIONS=print_stacktrace=1:abort_on_error=1 \
	  ctest --output-on-failure -j $(JOBS)

clean:
	rm -rf $(BUILD)
