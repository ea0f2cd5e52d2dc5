# Shared by the peer scripts (sourced): median_ms CMD... runs a command three times and
# prints the median wall time in milliseconds; median_cpu_ms the median processor time
# (user + system), which a busy machine disturbs far less than wall time.
median_ms() {
  local t=()
  for i in 1 2 3; do
    local s e
    s=$(date +%s%N)
    "$@" >/dev/null 2>&1
    e=$(date +%s%N)
    t+=($(( (e - s) / 1000000 )))
  done
  printf '%s\n' "${t[@]}" | sort -n | sed -n 2p
}
median_cpu_ms() {
  local t=()
  for i in 1 2 3; do
    t+=($(/usr/bin/time -f "%U %S" "$@" 2>&1 >/dev/null | tail -n 1 | awk '{printf "%d", ($1 + $2) * 1000}'))
  done
  printf '%s\n' "${t[@]}" | sort -n | sed -n 2p
}
