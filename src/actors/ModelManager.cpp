/*
 * Shares parsed mesh files between models by path and counts the users of each. A load either
 * raises the count of a cached geometry or parses the file and stores the result; UnloadModel
 * lowers the count and may delete the entry. Each successful load therefore needs one matching
 * unload.
 */
#include "actors/ModelManager.h"
#include "core/RageLog.h"
#include "display/RageModelGeometry.h"

ModelManager *MODELMAN = nullptr; // global and accessible from anywhere

ModelManager::~ModelManager()
{
	for( auto &entry : m_mapFileToGeometry )
	{
		if( entry.second->m_iRefCount != 0 && LOG )
			LOG->Trace( "MODELMAN LEAK: '%s', RefCount = %d.", entry.first.c_str(), entry.second->m_iRefCount );
		delete entry.second;
	}
	m_mapFileToGeometry.clear();
}

RageModelGeometry *ModelManager::LoadMilkshapeAscii( const CStdString &sPath, bool bNeedsNormals, CStdString &sError )
{
	sError = "";
	const auto it = m_mapFileToGeometry.find( sPath );
	if( it != m_mapFileToGeometry.end() )
	{
		++it->second->m_iRefCount;
		return it->second;
	}

	RageModelGeometry *pGeom = new RageModelGeometry;
	sError = pGeom->TryLoadMilkshapeAscii( sPath, bNeedsNormals );
	if( !sError.empty() )
	{
		// Not cached: the next load reads the file again, once mended.
		delete pGeom;
		return nullptr;
	}
	m_mapFileToGeometry[sPath] = pGeom;
	return pGeom;
}

void ModelManager::UnloadModel( RageModelGeometry *pGeometry )
{
	// One release too many stops here, before the count could go negative.
	ASSERT_M( pGeometry->m_iRefCount > 0, "ModelManager::UnloadModel: the reference count would fall below 0" );
	--pGeometry->m_iRefCount;
	if( pGeometry->m_iRefCount != 0 )
		return;

	// The map is keyed by path, so the entry is searched for by pointer. With delayed unload it
	// stays at count 0, and a later load of the path revives it.
	for( auto it = m_mapFileToGeometry.begin(); it != m_mapFileToGeometry.end(); ++it )
	{
		if( it->second != pGeometry )
			continue;
		if( !m_Prefs.m_bDelayedUnload )
		{
			delete it->second;
			m_mapFileToGeometry.erase( it );
		}
		return;
	}
	FAIL_M( "ModelManager::UnloadModel: a geometry the manager does not hold" );
}
