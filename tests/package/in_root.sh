#!/usr/bin/env bash
# Runs a command inside a Debian root, as root, in a mount namespace of its own: the devices,
# /proc, /sys and the shared package cache are mounted only there and go away with the command,
# however it ends. The command replaces this script, so its process id is this script's.
#   in_root.sh ROOT PACKAGE_CACHE COMMAND...
root=$1 archives=$2
shift 2
exec unshare --mount --propagation private sh -c '
    root=$1 archives=$2
    shift 2
    mount --rbind /dev "$root/dev" && mount -t proc proc "$root/proc" && mount --rbind /sys "$root/sys" \
        && mount --bind "$archives" "$root/var/cache/apt/archives" || exit 1
    exec chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/tmp/home LANG=C.UTF-8 \
        DEBIAN_FRONTEND=noninteractive "$@"' sh "$root" "$archives" "$@"
