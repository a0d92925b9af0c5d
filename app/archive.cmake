# Further sources of backup, restore and the archive list.
target_sources(app PRIVATE
  CompletionNotice.h CompletionNotice.cpp
  ProgressWindow.h ProgressWindow.cpp
)
