#ifndef MODEL_MANAGER_H
#define MODEL_MANAGER_H
// The cache of model meshes by mesh-file path (byte for byte, case
// included), so that every model of one file shares one parse and one
// upload.  Entries are counted; the last release deletes the entry unless
// deletion is delayed.  Main thread only.
#include "core/global.h"
#include <map>

class RageModelGeometry;

struct ModelManagerPrefs
{
	bool m_bDelayedUnload = false;
	ModelManagerPrefs() = default;
	explicit ModelManagerPrefs( bool bDelayedUnload ): m_bDelayedUnload( bDelayedUnload ) {}
};

class ModelManager
{
public:
	ModelManager() = default;
	// Reports, in the log, each geometry still held, then deletes all.
	~ModelManager();
	ModelManager( const ModelManager & ) = delete;
	ModelManager &operator=( const ModelManager & ) = delete;

	// The cached geometry with one more reference; a miss reads the file.
	// A file that cannot be read gives null and the error text in sError,
	// which the caller reports; nothing is cached for it.
	RageModelGeometry *LoadMilkshapeAscii( const CStdString &sPath, bool bNeedsNormals, CStdString &sError );
	void UnloadModel( RageModelGeometry *pGeometry );

	// A change never asks the caller to reload anything.
	bool SetPrefs( const ModelManagerPrefs &prefs ) { m_Prefs = prefs; return false; }
	const ModelManagerPrefs &GetPrefs() const { return m_Prefs; }
	int GetNumModels() const { return (int) m_mapFileToGeometry.size(); }

private:
	std::map<CStdString, RageModelGeometry *> m_mapFileToGeometry;
	ModelManagerPrefs m_Prefs;
};

extern ModelManager *MODELMAN; // global and accessible from anywhere

#endif
