#!/usr/bin/env bash
#SBATCH --job-name=quintarel-join
# Joins the parts of a finished job array in task order, counted (part-10 follows part-9, which
# a sorted file name would not do). A missing part fails the step rather than giving fewer rows.
# Usage: join-parts.sh PARTS TASKS RESULT
set -euo pipefail
parts=$1
tasks=$2
result=$3

for ((task = 0; task < tasks; task++)); do
    cat "$parts/part-$task"
done >"$result"
