# The options dialog sources.
target_sources(settings_dialog PRIVATE
  FolderEdit.h FolderEdit.cpp
  OptionsDialog.h OptionsDialog.cpp
)
