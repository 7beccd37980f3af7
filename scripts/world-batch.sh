#!/usr/bin/env bash
# Repairs SRTM-3 tiles against the GSHHS shorelines on every core, or on
# several machines that share the folders, with GNU parallel.
#
#   scripts/world-batch.sh --polygons=FILE.b --work=DIR [options] [TILE.hgt ...]
#
#   --polygons=FILE  the GSHHS shoreline file
#   --work=DIR       results: DIR/lakes/NAME.lakes (first pass),
#                    DIR/lakeelevations.ini (merge), DIR/fixed/NAME.hgt (repair)
#   --tiles=DIR      repair every *.hgt of DIR (besides the tiles named)
#   --pass=WHICH     lakes, merge, fix, or all (default): lakes and merge and fix
#   --jobs=N         jobs per machine (default: one per core)
#   --sshlogin=LIST  GNU parallel's --sshlogin (e.g. ":,4/alice@host2"); the
#                    folders and the workbench must lie at the same paths there
#   --workbench=EXE  the tessaret-workbench program (default: the one on PATH,
#                    else build/tessaret-workbench of this checkout)
#
# Each tile is one job; a tile whose result exists is skipped, so an
# interrupted run resumes where it stopped. Results are written whole
# (a new file renamed into place), so a result that exists is complete.
set -euo pipefail

polygons="" work="" tilesdir="" pass=all jobs="" sshlogin="" workbench=""
tiles=()
for arg in "$@"; do
  case "$arg" in
    --polygons=*) polygons=${arg#*=} ;;
    --work=*) work=${arg#*=} ;;
    --tiles=*) tilesdir=${arg#*=} ;;
    --pass=*) pass=${arg#*=} ;;
    --jobs=*) jobs=${arg#*=} ;;
    --sshlogin=*) sshlogin=${arg#*=} ;;
    --workbench=*) workbench=${arg#*=} ;;
    -h|--help) sed -n '2,23p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    -*) echo "world-batch.sh: unknown option $arg (see --help)" >&2; exit 2 ;;
    *) tiles+=("$arg") ;;
  esac
done
[[ -n "$polygons" && -n "$work" ]] || { echo "world-batch.sh: --polygons and --work are needed (see --help)" >&2; exit 2; }
case "$pass" in lakes|merge|fix|all) ;; *) echo "world-batch.sh: --pass is lakes, merge, fix or all" >&2; exit 2 ;; esac
command -v parallel >/dev/null || { echo "world-batch.sh: GNU parallel is not installed (Debian package parallel)" >&2; exit 2; }
if [[ -z "$workbench" ]]; then
  workbench=$(command -v tessaret-workbench || true)
  [[ -n "$workbench" ]] || workbench="$(cd "$(dirname "$0")/.." && pwd)/build/tessaret-workbench"
fi
[[ -x "$workbench" ]] || { echo "world-batch.sh: no workbench program at $workbench" >&2; exit 2; }

absolute() { [[ "$1" = /* ]] && echo "$1" || echo "$PWD/$1"; }
polygons=$(absolute "$polygons")
work=$(absolute "$work")
[[ -f "$polygons" ]] || { echo "world-batch.sh: no shoreline file $polygons" >&2; exit 2; }
if [[ -n "$tilesdir" ]]; then
  [[ -d "$tilesdir" ]] || { echo "world-batch.sh: no tile folder $tilesdir" >&2; exit 2; }
  while IFS= read -r -d '' t; do tiles+=("$t"); done < <(find "$tilesdir" -maxdepth 1 -type f -iname '*.hgt' -print0 | sort -z)
fi
list=()
for t in "${tiles[@]}"; do list+=("$(absolute "$t")"); done
mkdir -p "$work/lakes" "$work/fixed"

opts=(--will-cite --halt soon,fail=1 --line-buffer)
[[ -n "$jobs" ]] && opts+=(-j "$jobs")
[[ -n "$sshlogin" ]] && opts+=(--sshlogin "$sshlogin")
ini="$work/lakeelevations.ini"

run_pass() {  # command template, then the tiles
  local template=$1
  shift
  (($#)) || return 0
  printf '%s\0' "$@" | parallel -0 "${opts[@]}" "$template"
}

q() { printf '%q' "$1"; }
if [[ "$pass" == lakes || "$pass" == all ]]; then
  run_pass "test -e $(q "$work")/lakes/{/.}.lakes || $(q "$workbench") --quiet lake-elevations --polygons=$(q "$polygons") --input={} --output=$(q "$work")/lakes/{/.}.lakes" "${list[@]}"
fi
if [[ "$pass" == merge || "$pass" == all ]]; then
  "$workbench" merge-lake-elevations --from="$work/lakes" --ini="$ini"
fi
if [[ "$pass" == fix || "$pass" == all ]]; then
  [[ -f "$ini" ]] || { echo "world-batch.sh: no merged lake elevation file $ini; run --pass=merge first" >&2; exit 2; }
  run_pass "test -e $(q "$work")/fixed/{/} || $(q "$workbench") --quiet fix-srtm-tile --polygons=$(q "$polygons") --lakes=$(q "$ini") --input={} --output=$(q "$work")/fixed/{/}" "${list[@]}"
fi
