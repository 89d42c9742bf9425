/*
 * Decides whether an entry still locks its thing, by comparing its requirements with the points
 * UnlockManager::GetPoints derives from the machine profile, and whether the references its type
 * needs were resolved.
 */
#include "core/global.h"
#include "gamestate/UnlockEntry.h"
#include "core/EnumHelper.h"
#include "core/RageLog.h"
#include "gamestate/Profile.h"
#include "gamestate/ProfileManager.h"
#include "gamestate/UnlockManager.h"

static const char *const UnlockTypeNames[] = {
	"ArcadePoints", "DancePoints", "SongPoints", "ExtraCleared", "ExtraFailed", "Toasties", "StagesCleared",
};
CStdString UnlockTypeToString( UnlockType t ) { return EnumHelper::ToString( t, NUM_UNLOCK_TYPES, UnlockTypeNames, "UnlockType" ); }
UnlockType StringToUnlockType( const CStdString &s ) { return (UnlockType) EnumHelper::FromString( s, NUM_UNLOCK_TYPES, UnlockTypeNames ); }

// One met requirement is enough, whatever the others say; 0 means that kind is not asked for, and
// -1 means no code. An entry with neither stays locked, as does any entry while there is no
// machine profile.
bool UnlockEntry::IsLocked() const
{
	const Profile *pMachine = PROFILEMAN ? PROFILEMAN->GetMachineProfile() : nullptr;
	if( pMachine == nullptr )
		return true;
	float fPoints[NUM_UNLOCK_TYPES];
	UnlockManager::GetPoints( pMachine, fPoints );
	for( int t = 0; t < NUM_UNLOCK_TYPES; ++t )
		if( m_fRequired[t] != 0 && fPoints[t] >= m_fRequired[t] )
			return false;
	if( m_iCode != -1 && pMachine->IsCodeUnlocked( m_iCode ) )
		return false;
	return true;
}

bool UnlockEntry::IsValid() const
{
	switch( m_Type )
	{
	case TYPE_SONG: return m_pSong != nullptr;
	case TYPE_STEPS: return m_pSong != nullptr && m_dc != DIFFICULTY_INVALID;
	case TYPE_COURSE: return m_pCourse != nullptr;
	case TYPE_MODIFIER: return true;
	default:
		LOG->Warn( "%i", (int) m_Type );
		return false;
	}
}
