#!/usr/bin/env bash
#SBATCH --job-name=quintarel-part
# One task of a job array: runs quintarel-cli over its share of LIST, a run of whole lines, and
# writes the rows to PARTS/part-N (N counted from the array's first task). Shares are cut in list
# order, so the parts joined in task order hold the rows of one run over the whole list.
# Usage (through sbatch --array): array-task.sh LIST PARTS QUINTAREL-CLI-ARGUMENTS...
set -euo pipefail
list=$1
parts=$2
shift 2

task=$((SLURM_ARRAY_TASK_ID - SLURM_ARRAY_TASK_MIN))
lines=$(sed -n '$=' "$list")
first=$((task * ${lines:-0} / SLURM_ARRAY_TASK_COUNT + 1))
last=$(((task + 1) * ${lines:-0} / SLURM_ARRAY_TASK_COUNT))

# With more tasks than lines a share may be empty; sed would still print its first line.
if [ "$first" -gt "$last" ]; then
    : >"$parts/part-$task"
    exit 0
fi
# Exit code 4: a source was skipped, every other row was written.
sed -n "${first},${last}p" "$list" |
    "${QUINTAREL_CLI:-quintarel-cli}" "$@" --files-from - >"$parts/part-$task" || [ $? -eq 4 ]
