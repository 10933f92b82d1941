# The store tests open the SQLite file directly to spoil it and to check it.
target_link_libraries(${exe} PRIVATE SQLite::SQLite3)
