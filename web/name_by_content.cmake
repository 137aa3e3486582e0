# Writes the site, the static folder SITE that a web server serves, from the program built in
# PROGRAM (zovore1.js, zovore1.wasm), the page's sources in SOURCE and the icons in ICONS. Every
# file but the page, index.html, and its service worker, sw.js, which keep fixed addresses, is
# named by its content: NAME.DIGEST.EXTENSION, the digest being the first 16 hex digits of the
# file's SHA-256. A cache anywhere on the way, even one that ignores query strings, then never
# pairs an old file with a new one after an update. The folder is written anew each time, so it
# holds this build's files only.
cmake_minimum_required(VERSION 3.20)
file(REMOVE_RECURSE ${SITE})
file(MAKE_DIRECTORY ${SITE})
set(named "")

# Copies content, a file's or a text's, into the site as NAME.DIGEST.EXTENSION; sets variable to
# that name.
function(name_by_content variable name extension)
    set(copy ${SITE}/${name}.tmp)
    if(ARGV3 STREQUAL "FILE")
        configure_file(${ARGV4} ${copy} COPYONLY)
    else()
        file(WRITE ${copy} "${ARGV3}")
    endif()
    file(SHA256 ${copy} digest)
    string(SUBSTRING ${digest} 0 16 digest)
    set(file ${name}.${digest}.${extension})
    file(RENAME ${copy} ${SITE}/${file})
    set(${variable} ${file} PARENT_SCOPE)
    list(APPEND named ${file})
    set(named "${named}" PARENT_SCOPE)
endfunction()

# The page's scripts go out without their comment lines, which browsers would only download.
function(script_without_comments variable path)
    file(READ ${path} script)
    string(REGEX REPLACE "\n[ ]*//[^\n]*" "" script "\n${script}")
    string(REGEX REPLACE "^\n" "" script "${script}")
    string(CONFIGURE "${script}" script @ONLY)
    set(${variable} "${script}" PARENT_SCOPE)
endfunction()

name_by_content(WASM zovore1 wasm FILE ${PROGRAM}/zovore1.wasm)
name_by_content(JS zovore1 js FILE ${PROGRAM}/zovore1.js)
name_by_content(ICON icon svg FILE ${ICONS}/org.zovore1.zovore1.svg)
name_by_content(ICON_192 icon-192 png FILE ${ICONS}/web-192.png)
name_by_content(ICON_MASKABLE icon-maskable-512 png FILE ${ICONS}/web-maskable-512.png)
file(READ ${SOURCE}/manifest.webmanifest manifest)
string(CONFIGURE "${manifest}" manifest @ONLY)
name_by_content(MANIFEST manifest webmanifest "${manifest}")
name_by_content(STYLE page css FILE ${SOURCE}/page.css)
script_without_comments(page ${SOURCE}/page.js)
name_by_content(PAGE page js "${page}")
configure_file(${SOURCE}/index.html ${SITE}/index.html @ONLY)

# The service worker keeps the page and every file it loads; the page and the names of the others
# make its version, so any change to the site is a new worker. It keeps a page only if every file
# the page names is one of this build's (BUILT). The icons for home screens are not kept: the
# browser alone asks for them, when it installs the app, and keeps them itself.
function(quoted variable)
    list(TRANSFORM ARGN PREPEND "'")
    list(TRANSFORM ARGN APPEND "'")
    list(JOIN ARGN ", " list)
    set(${variable} "${list}" PARENT_SCOPE)
endfunction()
quoted(BUILT ${named})
list(REMOVE_ITEM named ${ICON_192} ${ICON_MASKABLE})
quoted(FILES ${named})
set(FILES "'./', ${FILES}")
file(SHA256 ${SITE}/index.html PAGE_DIGEST)
string(SHA256 VERSION "${PAGE_DIGEST} ${FILES}")
string(SUBSTRING ${VERSION} 0 16 VERSION)
script_without_comments(worker ${SOURCE}/sw.js)
file(WRITE ${SITE}/sw.js "${worker}")
