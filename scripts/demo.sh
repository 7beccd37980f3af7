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
scripts/install-deps.sh
scripts/build.sh -DTESSARET_TESTS=OFF -DTESSARET_BENCH=OFF
demo="$PWD/demo"
rm -rf "$demo"
echo "== Writing the demo installation into $demo (N0 = $size, seed $seed)"
build/tessaret-workbench make-demo --dir="$demo" --size="$size" --seed="$seed"
echo "== Installing the terrain: tessaret -texfix"
build/tessaret -texfix --wine-prefix="$demo/prefix" --exe-dir="$demo/installer" \
  --log="$demo/apply-log.txt" --timings
echo
echo "The theater's new level files:  $(ls -d "$demo"/prefix/drive_c/*/balkans/terrdata/terrain 2>/dev/null || echo "$demo/prefix")"
echo "The log of the run:             $demo/apply-log.txt"
echo "Put the old terrain back with:  build/tessaret --unapply --wine-prefix=$demo/prefix --exe-dir=$demo/installer --no-wait"
