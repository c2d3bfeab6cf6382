# cmake --install into a fresh prefix puts the tool, its man page, completions, licence, README and
# the Dask example where a user and the shells look for them; the installed tool runs.
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD}" --prefix "${PREFIX}"
                OUTPUT_QUIET RESULT_VARIABLE code ERROR_VARIABLE errors)
if(NOT code EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${errors}")
endif()
foreach(path bin/corvala-cli share/man/man1/corvala-cli.1 share/bash-completion/completions/corvala-cli
        share/zsh/site-functions/_corvala-cli share/doc/Corvala/LICENSE share/doc/Corvala/README.md
        share/doc/Corvala/examples/dask_batch.py)
  if(NOT EXISTS "${PREFIX}/${path}")
    message(FATAL_ERROR "cmake --install put no ${path} under the prefix")
  endif()
endforeach()
execute_process(COMMAND "${PREFIX}/bin/corvala-cli" --version OUTPUT_VARIABLE version RESULT_VARIABLE code)
if(NOT code EQUAL 0 OR NOT version MATCHES "MIT")
  message(FATAL_ERROR "the installed corvala-cli --version gave ${code}: ${version}")
endif()
file(READ "${PREFIX}/share/doc/Corvala/LICENSE" licence)
if(NOT licence MATCHES "MIT License")
  message(FATAL_ERROR "the installed LICENSE is not the MIT licence")
endif()
file(REMOVE_RECURSE "${PREFIX}")
