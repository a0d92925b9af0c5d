target_sources(archive PRIVATE
  ArchiveList.h ArchiveList.cpp
  ArchiveTask.h ArchiveTask.cpp
  ArchiveOperation.h ArchiveOperation.cpp
  FailureReason.h FailureReason.cpp
  TaskChecks.h TaskChecks.cpp
)
