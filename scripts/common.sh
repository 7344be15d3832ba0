# Shared by ./run and ./test, which have changed to the repository's root.

install_packages() {
    local wanted installed missing sudo=()
    wanted=$(grep -v -e '^#' -e '^$' packages.txt | sort -u)
    if ! command -v dpkg-query >/dev/null; then
        echo "This is not a Debian system: please install the equivalents of packages.txt yourself." >&2
        return
    fi
    installed=$(dpkg-query -W -f '${db:Status-Status} ${Package}\n' | sed -n 's/^installed //p' | sort -u)
    missing=$(comm -23 <(echo "$wanted") <(echo "$installed"))
    [ -n "$missing" ] || return 0

    echo "Installing:" $missing
    [ "$(id -u)" -eq 0 ] || sudo=(sudo)
    "${sudo[@]}" apt-get update -qq
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends $missing
}

# build DIRECTORY TYPE [TARGET...]
build() {
    local directory=$1 type=$2
    shift 2
    if [ ! -f "$directory/build.ninja" ] || ! grep -qx "CMAKE_BUILD_TYPE:STRING=$type" "$directory/CMakeCache.txt"; then
        cmake -S . -B "$directory" -G Ninja -DCMAKE_BUILD_TYPE="$type" --log-level=WARNING >/dev/null
    fi
    ninja -C "$directory" -j "$(build_jobs)" "$@"
}

# As many compilers as there are cores, but no more than the memory holds: a compiler needs up to a gigabyte.
build_jobs() {
    local jobs gigabytes
    jobs=$(nproc)
    gigabytes=$(awk '/^MemTotal/ { print int($2 / 1048576) }' /proc/meminfo)
    [ "$gigabytes" -ge "$jobs" ] || jobs=$((gigabytes > 0 ? gigabytes : 1))
    echo "$jobs"
}
