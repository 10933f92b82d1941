# The store's failures played through the real `quillmoor-scenario` on a real data folder; the
# test holds locks and checks the file with SQLite itself.
add_dependencies(${exe} quillmoor-scenario)
target_link_libraries(${exe} PRIVATE SQLite::SQLite3)
