// The wizard's projects: a project holds at most one project folder and
// any number of library folders.
#pragma once

#include "ProjectManager.h"

class TDxDesignerProject : public TProject {
public:
    using TProject::TProject;
    bool CanAddFile(TImporterFile* file) override;
};

class TDxDesignerProjectManager : public TProjectManager {
public:
    using TProjectManager::TProjectManager;
    TProject* CreateProject(const AnsiString& name) override { return new TDxDesignerProject(name); }
};
