# The scripts run through the command itself.
add_dependencies(${exe} quillmoor-scenario)
