# Compiles the help file from its HTML topics: copies the topics to a folder of the build, runs
# chmcmd there and fails on any warning or error it reports, so that a broken link or a missing
# picture stops the build. Run with cmake -P:
#
#   -DCHMCMD=<chmcmd> -DSOURCE=<docs/help> -DSTAGE=<scratch folder> -DOUTPUT=<path of the .chm>
file(REMOVE_RECURSE ${STAGE})
file(COPY ${SOURCE}/ DESTINATION ${STAGE})
execute_process(COMMAND ${CHMCMD} cassivo.hhp
    WORKING_DIRECTORY ${STAGE}
    OUTPUT_VARIABLE out ERROR_VARIABLE out RESULT_VARIABLE result)
if(NOT result EQUAL 0 OR out MATCHES "(Warning|Error|Can't)")
    message(FATAL_ERROR "chmcmd failed on ${SOURCE}/cassivo.hhp:\n${out}")
endif()
file(COPY_FILE ${STAGE}/cassivo.chm ${OUTPUT})
