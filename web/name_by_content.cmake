# Writes the page, index.html and page.js, into the folder SITE from the sources in SOURCE, with
# every file they load named by its content: a digest of the file in the query of its address.
# A browser's cache then never pairs an old file with a new one after an update. Run once
# zovore1.js and zovore1.wasm are built and icon.svg is in place.
function(version_of file variable)
    file(SHA256 ${file} digest)
    string(SUBSTRING ${digest} 0 16 digest)
    set(${variable} ${digest} PARENT_SCOPE)
endfunction()

version_of(${SITE}/zovore1.wasm WASM_VERSION)
version_of(${SITE}/zovore1.js JS_VERSION)
# The page's script goes out without its comment lines, which browsers would only download.
file(READ ${SOURCE}/page.js script)
string(REGEX REPLACE "\n[ ]*//[^\n]*" "" script "\n${script}")
string(REGEX REPLACE "^\n" "" script "${script}")
string(CONFIGURE "${script}" script @ONLY)
file(WRITE ${SITE}/page.js "${script}")
version_of(${SITE}/page.js PAGE_VERSION)
version_of(${SITE}/icon.svg ICON_VERSION)
configure_file(${SOURCE}/index.html ${SITE}/index.html @ONLY)
