# docs/commands.md is what `corvala-cli list --markdown` prints: the reference cannot drift from the table.
execute_process(COMMAND "${CLI}" list --markdown OUTPUT_VARIABLE printed RESULT_VARIABLE code)
if(NOT code EQUAL 0)
  message(FATAL_ERROR "corvala-cli list --markdown exited ${code}")
endif()
file(READ "${COMMITTED}" committed)
if(NOT printed STREQUAL committed)
  message(FATAL_ERROR "${COMMITTED} is out of date: write it again with corvala-cli list --markdown > docs/commands.md")
endif()
