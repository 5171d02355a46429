# Sourced by the scripts that start a program without network access.
#
# OfflineCommand sets the array `isolate` to a command that runs a program in a network namespace
# of its own: nothing is routed there and no host name resolves, so the program's fetch of the
# time page fails at once and never reaches a public host. As root that is `unshare -n`; as a
# user, `unshare -rn` where the system allows user namespaces. Returns 1 when neither is allowed.
OfflineCommand() {
  if unshare -n true 2>/dev/null; then
    isolate=(unshare -n)
  elif unshare -rn true 2>/dev/null; then
    isolate=(unshare -rn)
  else
    return 1
  fi
}
