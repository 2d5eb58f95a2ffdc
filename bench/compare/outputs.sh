#!/usr/bin/env bash
# Runs one quillaby-cli over the shared cursor corpus and keeps every output file, standard
# output, error text and exit status in a folder, so that two builds can be compared byte for
# byte with `diff -r`.
#
# usage: bench/compare/outputs.sh QUILLABY_CLI OUT_DIR [CORPUS_DIR]
#        bench/compare/outputs.sh --compare OLD_CLI NEW_CLI [WORK_DIR [CORPUS_DIR]]
# CORPUS_DIR defaults to shared/corpus beside the checkout; it must hold ani/, cur/ and ico/.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
checkout="$(cd "$here/../.." && pwd)"

default_corpus() { echo "$(cd "$checkout/.." && pwd)/shared/corpus"; }

# The key colour search draws its candidates from a clock-seeded generator; a fixed clock makes
# the colour it picks the same in both runs.
build_clock() {
    local out="$1"
    cc -shared -fPIC -O2 -o "$out/fixed_clock.so" "$here/fixed_clock.c"
    echo "$out/fixed_clock.so"
}

# run NAME ARGS...: one invocation in its own folder, outputs named relative to it.
run() {
    local name="$1"
    shift
    local dir="$case_dir/$name"
    mkdir -p "$dir"
    local status=0
    (cd "$dir" && LD_PRELOAD="$clock" nice -n 10 "$cli" "$@" >stdout 2>stderr) || status=$?
    echo "$status" >"$dir/status"
}

collect() {
    cli="$(realpath "$1")"
    local out="$2"
    local corpus="${3:-$(default_corpus)}"
    [[ -x "$cli" ]] || { echo "not a program: $1" >&2; exit 2; }
    [[ -d "$corpus/ani" ]] || { echo "no corpus at $corpus" >&2; exit 2; }
    rm -rf "$out"
    mkdir -p "$out"
    out="$(realpath "$out")"
    clock="$(build_clock "$out")"
    # Cursor and icon files are refused as documents; appended as pictures they go through the
    # import model instead, each image of theirs in turn.
    local base
    base="$(find "$corpus/ani" -maxdepth 1 -name '*.ani' | sort | head -1)"
    local count=0
    for kind in ani cur ico; do
        for input in "$corpus/$kind"/*; do
            [[ -f "$input" ]] || continue
            case_dir="$out/cases/$kind/$(basename "$input")"
            run info info "$input"
            for ext in ani gif bmp swf qbd; do
                run "convert.$ext" convert "$input" "out.$ext"
            done
            run convert.bmp-vertical convert --vertical "$input" out.bmp
            run convert.gif-optimize convert --optimize "$input" out.gif
            run convert.xcursor convert --format xcursor "$input" out
            for ext in png bmp ico cur; do
                run "export-frame.$ext" export-frame "$input" 0 "out.$ext"
            done
            for bits in 1 4 8 24 32; do
                run "depth.$bits" depth --bits "$bits" "$input" out.ani
            done
            run depth.8-keep depth --bits 8 --keep-transparency "$input" out.ani
            run depth.32-shadow depth --bits 32 --shadow "$input" out.ani
            for method in fit center crop; do
                run "resize.$method" resize --size 20x28 --method "$method" "$input" out.ani
                run "resize.$method-up" resize --size 64x48 --method "$method" "$input" out.ani
            done
            run edit.flip-rotate edit --hflip all --rotate 30@all "$input" out.ani
            for index in 0 1; do
                run "edit.import-$index" edit --import "$input@$index" "$base" out.ani
            done
            count=$((count + 1))
        done
    done
    rm -f "$clock"
    echo "$count inputs through $cli into $out"
}

if [[ "${1:-}" == "--compare" ]]; then
    [[ $# -ge 3 ]] || { echo "usage: $0 --compare OLD_CLI NEW_CLI [WORK_DIR [CORPUS_DIR]]" >&2; exit 2; }
    work="${4:-$(mktemp -d)}"
    collect "$2" "$work/old" "${5:-}"
    collect "$3" "$work/new" "${5:-}"
    if diff -r "$work/old/cases" "$work/new/cases" >"$work/diff.txt"; then
        echo "identical: $(find "$work/old/cases" -type f | wc -l) files"
    else
        echo "different: $(grep -c '' "$work/diff.txt") lines in $work/diff.txt" >&2
        head -40 "$work/diff.txt" >&2
        exit 1
    fi
    exit 0
fi

[[ $# -ge 2 ]] || { echo "usage: $0 QUILLABY_CLI OUT_DIR [CORPUS_DIR]" >&2; exit 2; }
collect "$@"
