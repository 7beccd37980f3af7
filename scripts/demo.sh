#!/usr/bin/env bash
# Sets up, builds, writes a demo installation (a Wine-style prefix with the
# game's registry key and theater, and an installer folder with a synthetic
# mesh, objectives and tile set) and installs the terrain into it with
# "tessaret -texfix". Options: --size=N (posts per side of level 0, default
# 4096), --seed=S.
set -euo pipefail
cd "$(dirname "$0")/.."
size=4096
seed=1
for a in "$@"; do
  case "$a" in
    --size=*) size="${a#--size=}" ;;
    --seed=*) seed="${a#--seed=}" ;;
    *) echo "demo.sh: unknown option $a (use --size=N, --seed=S)" >&2; exit 2 ;;
  esac
done
# The package manager and the compiler say a great deal: it goes to a log
# file, and a step that fails shows the end of it.
mkdir -p build
setup_log="$PWD/build/demo-setup.log"
: >"$setup_log"
step() {
  local what="$1"
  shift
  echo "== $what"
  if ! "$@" >>"$setup_log" 2>&1; then
    echo "demo.sh: $what failed; the end of $setup_log:" >&2
    tail -n 30 "$setup_log" >&2
    exit 1
  fi
}
step "Installing the missing build packages (details in $setup_log)" scripts/install-deps.sh
# Without the test packages a fresh build leaves the tests and benchmarks
# out; an earlier configuration keeps what it chose.
build_options=()
[[ -f build/CMakeCache.txt ]] || build_options=(-DTESSARET_TESTS=OFF -DTESSARET_BENCH=OFF)
step "Building into build/" scripts/build.sh "${build_options[@]}"
demo="$PWD/demo"
rm -rf "$demo"
step "Writing the demo installation into $demo (N0 = $size, seed $seed)" \
  build/tessaret-workbench --quiet make-demo --dir="$demo" --size="$size" --seed="$seed"
echo "== Installing the terrain and checking it: tessaret -texfix -flatwater --check"
build/tessaret -texfix -flatwater --check --wine-prefix="$demo/prefix" --exe-dir="$demo/installer" \
  --log="$demo/apply-log.txt" --timings
echo
echo "The theater's new level files:  $(ls -d "$demo"/prefix/drive_c/*/balkans/terrdata/terrain 2>/dev/null || echo "$demo/prefix")"
echo "The log of the run:             $demo/apply-log.txt"
echo "The check's report and map:     $demo/installer/terrain_check.txt, $demo/installer/terrain_check.png"
echo "Put the old terrain back with:  build/tessaret --unapply --wine-prefix=$demo/prefix --exe-dir=$demo/installer --no-wait"
