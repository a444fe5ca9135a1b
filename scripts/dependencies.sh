# Installs the Debian 12 packages that building, running and testing the reader need.
# Sourced by ./run and ./test; installs only what is missing.
lumora_packages=(
  cmake ninja-build g++ make pkgconf
  qt6-base-dev qt6-base-dev-tools qt6-webengine-dev qt6-svg-dev libgl-dev libxcb1-dev
  libxml2-dev       # the news server reads feeds with libxml2
  libgumbo-dev      # ... and web pages with gumbo, an HTML5 parser
  libicu-dev        # ... and detects their character sets with ICU (Qt's own ICU)
  xvfb xauth
  fonts-wqy-zenhei
  librsvg2-bin      # rsvg-convert: the menu icon's sizes, rendered from its SVG
  dpkg-dev file     # the Debian package: dependencies computed from the program
  qt6-translations-l10n  # Qt's own texts in Chinese, compiled into the program
)
# What only the tests use: the installed layout's validators and lintian; a Wayland compositor and
# Qt's Wayland plugin, to run the reader as a Wayland client; a window manager, and the tools that
# run the installed reader as an ordinary user and look at its windows and processes; pdftotext,
# to read what the reader printed to a PDF file; the desktop's accessibility bus and a client of
# it, to read the reader as a screen reader does; systemd's socket activation and unit checks, a
# small web server and an HTTP client for the installed news server.
lumora_test_packages=(
  desktop-file-utils appstream lintian man-db
  weston qt6-wayland openbox
  xdotool x11-utils procps passwd
  poppler-utils
  dbus-daemon at-spi2-core python3-pyatspi
  systemd python3 curl
  clang-tidy
)

# What only bench/soak uses: ab (apache2-utils) as the load, nginx-light as the static server set
# beside newsd, a small web server and an HTTP client as the publisher and the probe.
lumora_bench_packages=(apache2-utils nginx-light python3 curl)

# Clang with libFuzzer and its sanitizer runtimes, and the symbolizer that names the frames in
# their reports. Only fuzz/run asks for these, as arguments to the function below.
lumora_fuzz_packages=(clang libclang-rt-14-dev llvm)

# Installs the packages above that are missing, and those given as arguments.
lumora_install_missing() {
  local missing=()
  for package in "${lumora_packages[@]}" "$@"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -q
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
}

# lumora_configure DIR [CMAKE ARGUMENT...]: configures the build folder DIR for Ninja, which keeps
# both cores busy across the layers' libraries where make waited for each library in turn. A
# folder made earlier for another generator starts again from its sources.
lumora_configure() {
  local dir=$1
  shift
  if [ -f "$dir/CMakeCache.txt" ] && ! grep -q '^CMAKE_GENERATOR:INTERNAL=Ninja$' "$dir/CMakeCache.txt"; then
    rm -rf "$dir/CMakeCache.txt" "$dir/CMakeFiles"
  fi
  cmake -S . -B "$dir" -G Ninja "$@" >/dev/null
}

# lumora_build [TARGET...]: builds the given targets, or everything (tests and benchmark too).
# Optimised, with line tables only for the debugger and for stack traces: full debug information
# made the build a good deal slower and its files many times larger.
# Compile commands are written for clang-tidy. CI (CI=true) treats warnings as errors; a user's newer
# compiler may warn where ours does not, and must still build.
lumora_build() {
  local strict=OFF
  [ "${CI:-}" != true ] || strict=ON
  lumora_configure build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" \
    -DCMAKE_EXPORT_COMPILE_COMMANDS=ON -DCMAKE_COMPILE_WARNING_AS_ERROR=$strict
  local targets=()
  for target in "$@"; do targets+=(--target "$target"); done
  cmake --build build -j"$(nproc)" "${targets[@]}"
}

# The engine refuses its sandbox when run as root; only then run it without one.
# Its start-up report of GL settings is noise on a terminal.
lumora_engine_environment() {
  if [ "$(id -u)" -eq 0 ]; then export QTWEBENGINE_DISABLE_SANDBOX=1; fi
  export QT_LOGGING_RULES="${QT_LOGGING_RULES:-qt.webenginecontext.info=false}"
}
