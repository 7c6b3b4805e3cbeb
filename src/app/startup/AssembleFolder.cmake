# Fills Orvella.app/Contents with the brand artwork, the licences of shipped assets and links
# to the video helpers. Run at every build, so new artwork and tools are picked up.
set(resources ${app_folder}/Contents/Resources)
file(MAKE_DIRECTORY ${resources}/Brand ${resources}/Licenses ${app_folder}/Contents/Helpers)

file(GLOB wordmarks ${source_root}/resources/brand/exports/*.pdf)
foreach(wordmark IN LISTS wordmarks)
    file(COPY ${wordmark} DESTINATION ${resources}/Brand)
endforeach()

file(GLOB licences ${source_root}/resources/licenses/*)
foreach(licence IN LISTS licences)
    file(COPY ${licence} DESTINATION ${resources}/Licenses)
endforeach()

foreach(tool yt-dlp ffmpeg ffprobe node)
    set(found ${source_root}/.build/video-tools/${tool})
    if(EXISTS ${found})
        file(CREATE_LINK ${found} ${app_folder}/Contents/Helpers/${tool} SYMBOLIC)
    endif()
endforeach()
