# Sourced by the scripts that build: the compiler cache settings every build folder
# shares. Paths under the checkout are hashed relative to it, so another checkout of the
# same code (a second work tree, a CI folder) reuses the cache.
export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
export CCACHE_BASEDIR="$PWD"
