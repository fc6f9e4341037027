#!/usr/bin/env bash
# The help file against its sources: every topic of the project is in the table of contents and in
# the index, both point only at topics of the project, and the compiled file, as chmls lists it,
# holds every topic, picture, the contents and the index.
#
#   check_help.sh HELP-SOURCE-FOLDER CASSIVO.chm
set -euo pipefail
source_dir=$1
chm=$2
failures=0
fail() { echo "FAILED: $*"; failures=$((failures + 1)); }

# The files of the project's [FILES] section.
project_files=$(tr -d '\r' <"$source_dir/cassivo.hhp" | awk '/^\[/{files = ($0 == "[FILES]"); next} files && NF')
topics=$(grep '\.htm$' <<<"$project_files")
[[ -n $topics ]] || fail "no topics in cassivo.hhp"

# The topics a sitemap file points at.
sitemap_topics() { grep -o '<param name="Local" value="[^"]*"' "$1" | sed 's/.*value="//; s/"$//' | sort -u; }

for sitemap in toc.hhc index.hhk; do
    listed=$(sitemap_topics "$source_dir/$sitemap")
    for topic in $topics; do
        grep -qxF "$topic" <<<"$listed" || fail "$topic is not in $sitemap"
    done
    for topic in $listed; do
        grep -qxF "$topic" <<<"$topics" || fail "$sitemap points at $topic, which is not a topic of cassivo.hhp"
    done
done

# Every topic file is in the project: a topic written but not listed would be left out.
for file in "$source_dir"/*.htm; do
    grep -qxF "$(basename "$file")" <<<"$topics" || fail "$(basename "$file") is not in cassivo.hhp"
done

compiled=$(chmls list "$chm" 2>/dev/null | awk 'NR > 1 { print $NF }')
for file in $project_files toc.hhc index.hhk; do
    grep -qxF "/$file" <<<"$compiled" || fail "$file is not in $(basename "$chm")"
done
grep -q '^Title=Cassivo Help' "$source_dir/cassivo.hhp" || fail "the help file's title is not Cassivo Help"

((failures == 0)) && echo "ok: $(wc -w <<<"$topics") topics in the contents, the index and $(basename "$chm")"
((failures == 0))
