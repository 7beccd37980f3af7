#!/usr/bin/env bash
# Repairs SRTM-3 tiles against the GSHHS shorelines on every core, or on
# several machines that share the folders with GNU parallel.
#
#   scripts/world-batch.sh --polygons=FILE.b --work=DIR [options] [TILE.hgt ...]
#
#   --polygons=FILE  the GSHHS shoreline file
#   --work=DIR       results: DIR/lakes/NAME.lakes (first pass),
#                    DIR/lakeelevations.ini (merge), DIR/fixed/NAME.hgt (repair)
#   --tiles=DIR      repair every *.hgt of DIR (besides the tiles named); links
#                    to tiles are followed
#   --pass=WHICH     lakes, merge, fix, or all (default): lakes and merge and fix
#   --jobs=N         jobs per machine (default: one per core)
#   --sshlogin=LIST  GNU parallel's --sshlogin (e.g. ":,4/user@host2"); the
#                    folders and the workbench must lie at the same paths there
#   --workbench=EXE  the tessaret-workbench program (default: the one on PATH,
#                    else build/tessaret-workbench of this checkout)
#
# The tiles go to long-lived workers, each of which reads the polygons
# once: one worker on every core of this machine, or with --sshlogin
# workers on the machines that GNU parallel reaches, a chunk of tiles each. A result is reused only while the inputs in its
# record (NAME.record beside it) are unchanged: the tile, the polygons and,
# for a repaired tile, the merged elevations of its lakes; so a run with
# more tiles redoes the tiles whose lakes they change, and an interrupted
# run resumes where it stopped. Results are written whole (a new file
# renamed into place), the record after its result.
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
    -h|--help) awk 'NR > 1 && /^#/ { sub(/^# ?/, ""); print; next } NR > 1 { exit }' "$0"; exit 0 ;;
    -*) echo "world-batch.sh: unknown option $arg (see --help)" >&2; exit 2 ;;
    *) tiles+=("$arg") ;;
  esac
done
[[ -n "$polygons" && -n "$work" ]] || { echo "world-batch.sh: --polygons and --work are needed (see --help)" >&2; exit 2; }
case "$pass" in lakes|merge|fix|all) ;; *) echo "world-batch.sh: --pass is lakes, merge, fix or all" >&2; exit 2 ;; esac
if [[ -n "$sshlogin" ]]; then
  command -v parallel >/dev/null || { echo "world-batch.sh: --sshlogin needs GNU parallel (Debian package parallel)" >&2; exit 2; }
fi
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
  while IFS= read -r -d '' t; do tiles+=("$t"); done < <(find -L "$tilesdir" -maxdepth 1 -type f -iname '*.hgt' -print0 | sort -z)
fi
list=()
for t in "${tiles[@]}"; do
  [[ -f "$t" ]] || { echo "world-batch.sh: no tile $t" >&2; exit 2; }
  [[ "$t" = /* ]] || t="$PWD/$t"
  list+=("$t")
done
if ((${#list[@]} == 0)) && [[ "$pass" != merge ]]; then
  echo "world-batch.sh: no tile found${tilesdir:+ in $tilesdir} (no *.hgt file, nor a link to one); nothing was done" >&2
  exit 1
fi
dups=$(for t in "${list[@]}"; do echo "${t##*/}"; done | tr '[:upper:]' '[:lower:]' | sort | uniq -d)
[[ -z "$dups" ]] || { echo "world-batch.sh: more than one tile of the same name: $(echo $dups); give each tile once" >&2; exit 2; }
mkdir -p "$work/lakes" "$work/fixed"

opts=(--will-cite --halt soon,fail=1 --line-buffer)
[[ -n "$jobs" ]] && opts+=(-j "$jobs")
[[ -n "$sshlogin" ]] && opts+=(--sshlogin "$sshlogin")
ini="$work/lakeelevations.ini"
q() { printf '%q' "$1"; }

# On one machine one worker runs the pass on threads that share the
# polygons. With --sshlogin, GNU parallel hands the tiles out in chunks to
# workers on the machines; a worker's start and the polygons' load take
# about as long as a few tiles, so every job slot gets one chunk of a small
# batch, and a large batch is cut into chunks of 128, which even out the slots.
slots=${jobs:-$(nproc)}
chunk=$(( (${#list[@]} + slots - 1) / slots ))
((chunk < 1)) && chunk=1
((chunk > 128)) && chunk=128

run_pass() {  # the pass (lakes or fix)
  if [[ -z "$sshlogin" ]]; then
    printf '%s\n' "${list[@]}" | "$workbench" --quiet world-batch-worker --pass="$1" --polygons="$polygons" \
      --work="$work" --threads="${jobs:-0}"
    return
  fi
  printf '%s\n' "${list[@]}" | parallel --pipe -N "$chunk" "${opts[@]}" \
    "$(q "$workbench") --quiet world-batch-worker --pass=$1 --polygons=$(q "$polygons") --work=$(q "$work")"
}

if [[ "$pass" == lakes || "$pass" == all ]]; then
  run_pass lakes
fi
if [[ "$pass" == merge || "$pass" == all ]]; then
  "$workbench" merge-lake-elevations --from="$work/lakes" --ini="$ini" --update=true
fi
if [[ "$pass" == fix || "$pass" == all ]]; then
  [[ -f "$ini" ]] || { echo "world-batch.sh: no merged lake elevation file $ini; run --pass=merge first" >&2; exit 2; }
  run_pass fix
fi
