# Debian packages Tallyvane needs to build, test and run.
TALLYVANE_PACKAGES=(
    build-essential cmake pkg-config
    qt6-base-dev qt6-base-dev-tools libgl-dev
    qt6-tools-dev qt6-documentation-tools libqt6sql6-sqlite
    qt6-charts-dev libqt6opengl6-dev qt6-svg-dev
    libsqlcipher-dev sqlcipher libssl-dev
    libcpp-httplib-dev libsodium-dev libqrencode-dev
    chromium chromium-driver python3-selenium
    postgresql libpq-dev
    libbenchmark-dev
    poppler-utils
    shared-mime-info
    xvfb xauth
    fonts-dejavu-core
)

# What scripts/package.sh needs besides: the checks of the Debian package.
# Not in TALLYVANE_PACKAGES, as CI does not build the package.
TALLYVANE_PACKAGE_TOOLS=(lintian appstream dpkg-dev desktop-file-utils)

# Installs the packages named, or TALLYVANE_PACKAGES, that are missing.
ensure_packages() {
    local wanted=("$@")
    if [ ${#wanted[@]} -eq 0 ]; then
        wanted=("${TALLYVANE_PACKAGES[@]}")
    fi
    local missing=()
    for p in "${wanted[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
    done
    if [ ${#missing[@]} -eq 0 ]; then
        return 0
    fi
    local sudo=""
    if [ "$(id -u)" -ne 0 ]; then
        sudo="sudo"
    fi
    echo "Installing: ${missing[*]}"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}
