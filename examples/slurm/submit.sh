#!/usr/bin/env bash
# Submits quintarel-cli over a list of source paths as a Slurm job array of TASKS tasks, and a
# step that joins the tasks' parts into RESULT once every task has succeeded. Prints the join
# step's job id. The parts and the jobs' logs are kept in RESULT.parts/.
# Usage: submit.sh LIST TASKS RESULT QUINTAREL-CLI-ARGUMENTS...
# (quintarel-cli is found on the PATH, or set QUINTAREL_CLI; sbatch passes the environment on.)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
list=$(realpath "$1")
tasks=$2
result=$(realpath "$3")
shift 3

parts="$result.parts"
mkdir -p "$parts"
array=$(sbatch --parsable --array="0-$((tasks - 1))" --output="$parts/task-%a.log" \
    "$here/array-task.sh" "$list" "$parts" "$@")
sbatch --parsable --dependency="afterok:${array%%;*}" --kill-on-invalid-dep=yes \
    --output="$parts/join.log" "$here/join-parts.sh" "$parts" "$tasks" "$result"
