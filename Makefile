# Two commands do all the set-up on a fresh machine:
#   make demo   builds and runs the host on the bundled example
#   make test   builds and runs every test
BUILD ?= build
JOBS  ?= $(shell nproc)
PACKAGES = cmake ninja-build g++ ccache pkg-config googletest libgtest-dev libgmock-dev \
           libbenchmark-dev zlib1g-dev nlohmann-json3-dev libcairo2-dev libfreetype-dev libgsf-1-dev \
           python3-olefile fonts-dejavu-core

.PHONY: all deps configure build test demo bench fuzz clean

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

clean:
	rm -rf $(BUILD)
