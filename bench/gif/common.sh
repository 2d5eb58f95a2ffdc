# What both GIF comparisons start from, sourced with the script's own folder in `here` and its
# default number of runs in `default_runs`: the command line to time, the installed peers, a work
# folder removed at exit holding the 100 corpus frames, and best_of.
#
# usage of the scripts: bench/gif/SCRIPT.sh [BUILD_DIR] [RUNS]   (CORPUS chooses the cursors)
build_dir="${1:-$here/../../build}"
runs="${2:-$default_runs}"
cli="$build_dir/src/cli/quillaby-cli"
corpus="${CORPUS:-$here/../../../shared/corpus/ani}"
[ -x "$cli" ] || { echo "quillaby-cli not found at $cli (build it first)" >&2; exit 1; }
"$here/../../scripts/install-bench-deps.sh"
python=/usr/bin/python3

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
"$python" "$here/corpus_frames.py" "$corpus" "$work"

# The best wall-clock time of `runs` runs of a command and the CPU time (user + system) of that
# run, in milliseconds: "wall cpu".
best_of() {
    local best="" best_cpu="" line wall cpu
    for _ in $(seq "$runs"); do
        /usr/bin/time -o "$work/time" -f "%e %U %S" "$@" >/dev/null 2>&1
        line=$(tail -1 "$work/time")
        wall=$(awk '{ printf "%.0f", $1 * 1000 }' <<<"$line")
        cpu=$(awk '{ printf "%.0f", ($2 + $3) * 1000 }' <<<"$line")
        if [ -z "$best" ] || [ "$wall" -lt "$best" ]; then best=$wall best_cpu=$cpu; fi
    done
    echo "$best $best_cpu"
}
