# What the package's tests share: the checkout, the package's file, waits and failures.
checkout=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
version=$(cd "$checkout" && dpkg-parsechangelog -S Version)
deb=$checkout/.build/package/orvella_${version}_$(dpkg-architecture -qDEB_HOST_ARCH).deb
app=usr/lib/orvella/Orvella.app
helpers=(yt-dlp ffmpeg ffprobe node)

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# Waits up to $1 seconds for the command after it to succeed.
wait_for() {
    local seconds=$1
    shift
    local deadline=$((SECONDS + seconds))
    until "$@"; do
        [ $SECONDS -lt $deadline ] || return 1
        sleep 0.2
    done
}

# Whether the file $1 holds the fixed text $2.
holds() {
    grep -qF -- "$2" "$1" 2>/dev/null
}
