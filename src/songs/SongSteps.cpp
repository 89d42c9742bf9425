// Steps upkeep: generated charts, duplicate charts and player edits.

#include "core/global.h"
#include "songs/Song.h"
#include "charts/GameManager.h"
#include "config/PrefsManager.h"
#include "core/RageLog.h"
#include "core/RageUtil.h"
#include "charts/Steps.h"
#include "songs/StepsKey.h"
#include "charts/StepsUtil.h"
#include <algorithm>
#include <climits>

static bool AutogenSteps() { return PREFSMAN != nullptr && PREFSMAN->m_bAutogenSteps; }

// Generates nothing itself: it records how many charts the list holds now and marks the types that
// lack one. MakePendingAutoGen makes the charts of a marked type later. With the preference off,
// nothing is marked.
void Song::AddAutoGenNotes()
{
	if( !AutogenSteps() )
		return;
	bool bHasNotes[NUM_STEPS_TYPES];
	// This count fixes the sources: charts appended afterwards lie beyond it and are neither
	// copied from nor counted as own charts.
	m_iAutoGenSources = m_vpSteps.size();
	if( !GetTypesWithOwnCharts( bHasNotes, m_iAutoGenSources ) )
		return;
	for( int st = 0; st < NUM_STEPS_TYPES; ++st )
		// Lights charts are never generated.
		if( !bHasNotes[st] && st != STEPS_TYPE_LIGHTS_CABINET && m_vpStepsByType[st].empty() )
			m_AutoGenPending.set( st );
}

// Handles one marked type, once per mark. If the type has its own charts among the sources, or no
// source type is found, the mark is gone and nothing is made.
void Song::MakePendingAutoGen( StepsType st ) const
{
	if( !m_AutoGenPending.test( st ) )
		return;
	// Cleared before any chart is made, so a call that comes back here for the same type returns
	// at the test above.
	m_AutoGenPending.reset( st );
	// A copy of a song (the editor's last save) shares the original's charts
	// and owns none: it makes none either.
	if( !m_StepsOwnership.m_bOwns )
		return;
	bool bHasNotes[NUM_STEPS_TYPES];
	GetTypesWithOwnCharts( bHasNotes, m_iAutoGenSources );
	if( bHasNotes[st] )
		return;
	const StepsType stFrom = AutoGenSource( st, bHasNotes );
	if( stFrom != STEPS_TYPE_INVALID )
		const_cast<Song *>( this )->AutoGenFrom( st, stFrom, m_iAutoGenSources );
}

// Looks only at the first iCount charts, clamped in case the list is now shorter. Generated charts
// do not count. Returns false when no type has a chart of its own.
bool Song::GetTypesWithOwnCharts( bool bHasNotes[NUM_STEPS_TYPES], size_t iCount ) const
{
	std::fill( bHasNotes, bHasNotes + NUM_STEPS_TYPES, false );
	bool bAny = false;
	iCount = std::min( iCount, m_vpSteps.size() );
	for( size_t i = 0; i < iCount; ++i )
		if( !m_vpSteps[i]->IsAutogen() )
			bHasNotes[m_vpSteps[i]->m_StepsType] = bAny = true;
	return bAny;
}

// Picks the source type whose track count is nearest to that of st. For 8 tracks with sources of 4
// and 6, the differences are 4 and 2, so the 6-track type wins. On a tie the lower type number
// stays.
StepsType Song::AutoGenSource( StepsType st, const bool bHasNotes[NUM_STEPS_TYPES] )
{
	const int iTracks = GameManager::StepsTypeToNumTracks( st );
	int iBestDiff = INT_MAX;
	StepsType stBest = STEPS_TYPE_INVALID;
	for( int from = 0; from < NUM_STEPS_TYPES; ++from )
	{
		if( !bHasNotes[from] )
			continue;
		const int iDiff = abs( GameManager::StepsTypeToNumTracks( (StepsType) from ) - iTracks );
		if( iDiff < iBestDiff )
		{
			iBestDiff = iDiff;
			stBest = (StepsType) from;
		}
	}
	return stBest;
}

// Also true for a song without charts. Pending charts are predicted, not made, so asking leaves
// the song unchanged.
bool Song::HasOnlyBeginnerSteps() const
{
	// Lights charts are not played, so they do not make a song selectable;
	// the charts made from them are.
	bool bLightsBeyondBeginner = false;
	for( const Steps *pSteps : m_vpSteps )
	{
		if( pSteps->GetDifficulty() == DIFFICULTY_BEGINNER )
			continue;
		if( pSteps->m_StepsType != STEPS_TYPE_LIGHTS_CABINET )
			return false;
		bLightsBeyondBeginner = true;
	}
	if( !bLightsBeyondBeginner )
		return true;
	bool bHasNotes[NUM_STEPS_TYPES];
	GetTypesWithOwnCharts( bHasNotes, m_iAutoGenSources );
	for( int st = 0; st < NUM_STEPS_TYPES; ++st )
		if( m_AutoGenPending.test( st ) && !bHasNotes[st] && AutoGenSource( (StepsType) st, bHasNotes ) == STEPS_TYPE_LIGHTS_CABINET )
			return false;
	return true;
}

void Song::AutoGen( StepsType ntTo, StepsType ntFrom )
{
	AutoGenFrom( ntTo, ntFrom, m_vpSteps.size() );
}

void Song::AutoGenFrom( StepsType ntTo, StepsType ntFrom, size_t iSources )
{
	// AddSteps grows the list walked here.
	const std::vector<Steps *> vpFrom( m_vpSteps.begin(), m_vpSteps.begin() + std::min( iSources, m_vpSteps.size() ) );
	for( const Steps *pOriginal : vpFrom )
	{
		if( pOriginal->m_StepsType != ntFrom )
			continue;
		Steps *pNew = new Steps;
		pNew->AutogenFrom( pOriginal, ntTo );
		AddSteps( pNew );
	}
}

// Takes the pointer out of its type list without deleting the chart. It reads the chart's type, so
// it has to run before DeleteFromAllSteps frees the chart.
void Song::RemoveFromStepsByType( const Steps *pSteps )
{
	std::vector<Steps *> &v = m_vpStepsByType[pSteps->m_StepsType];
	for( int i = (int) v.size() - 1; i >= 0; --i )
	{
		if( v[i] == pSteps )
		{
			v.erase( v.begin() + i );
			break;
		}
	}
}

void Song::DeleteFromAllSteps( const Steps *pSteps )
{
	for( int i = (int) m_vpSteps.size() - 1; i >= 0; --i )
	{
		if( m_vpSteps[i] == pSteps )
		{
			delete m_vpSteps[i];
			m_vpSteps.erase( m_vpSteps.begin() + i );
			break;
		}
	}
	// A key must not find the chart again at a reused address.
	StepsKey::ClearCache();
}

// The type lists are cleaned first because IsAutogen is asked through the same pointers that the
// second loop deletes. Both loops run backwards, so an erase shifts only entries already visited.
void Song::RemoveAutoGenNotes()
{
	m_AutoGenPending.reset();
	for( int st = 0; st < NUM_STEPS_TYPES; ++st )
	{
		std::vector<Steps *> &v = m_vpStepsByType[st];
		for( int i = (int) v.size() - 1; i >= 0; --i )
			if( v[i]->IsAutogen() )
				v.erase( v.begin() + i );
	}
	bool bRemoved = false;
	for( int i = (int) m_vpSteps.size() - 1; i >= 0; --i )
	{
		if( !m_vpSteps[i]->IsAutogen() )
			continue;
		delete m_vpSteps[i];
		m_vpSteps.erase( m_vpSteps.begin() + i );
		bRemoved = true;
	}
	if( bRemoved )
		StepsKey::ClearCache();
}

void Song::DeleteWithGenerated( const Steps *pSteps )
{
	// Generated copies of it would dangle.
	for( int k = (int) m_vpSteps.size() - 1; k >= 0; --k )
	{
		Steps *pChild = m_vpSteps[k];
		if( pChild->IsAutogen() && pChild->GetOriginal() == pSteps )
		{
			RemoveFromStepsByType( pChild );
			// This erases entry k itself; the entries that move down were already checked.
			DeleteFromAllSteps( pChild );
		}
	}
	RemoveFromStepsByType( pSteps );
	DeleteFromAllSteps( pSteps );
}

static CStdString NoteTextForComparison( const Steps *pSteps )
{
	CStdString s = pSteps->GetNoteText();
	TrimLeft( s, "\r\n\t " );
	return s;
}

// Works on each steps type in two passes. Within a difficulty, exact repeats are deleted, then the
// charts after the first become edits unless generated. Edits are compared last, so charts turned
// into edits here are checked as well.
void Song::AdjustDuplicateSteps()
{
	for( int st = 0; st < NUM_STEPS_TYPES; ++st )
	{
		for( int dc = DIFFICULTY_BEGINNER; dc <= DIFFICULTY_CHALLENGE; ++dc )
		{
			std::vector<Steps *> vSteps;
			GetSteps( vSteps, (StepsType) st, (Difficulty) dc );

			for( size_t i = 0; i < vSteps.size(); ++i )
			{
				const Steps *s1 = vSteps[i];
				const CStdString sText1 = NoteTextForComparison( s1 );
				for( size_t j = i + 1; j < vSteps.size(); )
				{
					Steps *s2 = vSteps[j];
					if( s1->GetDescription() != s2->GetDescription() || s1->GetMeter() != s2->GetMeter() ||
						sText1 != NoteTextForComparison( s2 ) )
					{
						++j;
						continue;
					}
					if( LOG )
						LOG->Trace( "Removed %p duplicate steps in song \"%s\" with description \"%s\" and meter \"%i\"",
							(void *) s2, m_sSongDir.c_str(), s1->GetDescription().c_str(), s1->GetMeter() );
					DeleteWithGenerated( s2 );
					// No step forward after an erase: the next chart has moved into position j.
					vSteps.erase( vSteps.begin() + j );
				}
			}

			StepsUtil::SortStepsByDifficulty( vSteps );
			for( size_t k = 1; k < vSteps.size(); ++k )
			{
				Steps *pSteps = vSteps[k];
				if( pSteps->IsAutogen() )
					continue; // its parent is moved instead
				pSteps->SetDifficulty( DIFFICULTY_EDIT );
				if( pSteps->GetDescription().empty() )
					pSteps->SetDescription( Capitalize( DifficultyToString( (Difficulty) dc ) ) + " Edit" );
			}
		}

		// Of edits with one hash, the latest in the list stays.
		std::vector<Steps *> vEdits;
		GetSteps( vEdits, (StepsType) st, DIFFICULTY_EDIT );
		std::vector<const Steps *> vKept;
		for( int i = (int) vEdits.size() - 1; i >= 0; --i )
		{
			Steps *pSteps = vEdits[i];
			const unsigned uHash = pSteps->GetHash();
			if( LOG )
				LOG->TraceToConsole( "Edit %s, %08x", pSteps->GetDescription().c_str(), uHash );
			const bool bDuplicate = std::any_of( vKept.begin(), vKept.end(), [&]( const Steps *p ) { return p->GetHash() == uHash; } );
			if( bDuplicate && !pSteps->IsAutogen() )
				DeleteWithGenerated( pSteps );
			else
				vKept.push_back( pSteps );
		}
	}
}

int Song::GetNumStepsLoadedFromProfile( ProfileSlot slot ) const
{
	return (int) std::count_if( m_vpSteps.begin(), m_vpSteps.end(), [slot]( const Steps *p ) { return p->GetLoadedFromProfileSlot() == slot; } );
}

bool Song::IsEditAlreadyLoaded( const Steps *pSteps ) const
{
	ASSERT_M( pSteps->GetDifficulty() == DIFFICULTY_EDIT, "pSteps->GetDifficulty() == DIFFICULTY_EDIT" );
	for( const Steps *p : GetStepsByStepsType( pSteps->m_StepsType ) )
		if( p != pSteps && p->GetDifficulty() == DIFFICULTY_EDIT && p->GetHash() == pSteps->GetHash() )
			return true;
	return false;
}

bool Song::IsEditDescriptionUnique( StepsType st, const CStdString &sDescription, const Steps *pExclude ) const
{
	for( const Steps *p : GetStepsByStepsType( st ) )
		if( p != pExclude && p->GetDifficulty() == DIFFICULTY_EDIT && p->GetDescription() == sDescription )
			return false;
	return true;
}

// Leaves a description that is already unique untouched, whatever its length. If all 1000 numbers
// are taken, it also stays as it was.
void Song::MakeUniqueEditDescription( StepsType st, CStdString &sDescription ) const
{
	if( IsEditDescriptionUnique( st, sDescription, nullptr ) )
		return;
	static const int MAX_EDIT_DESCRIPTION = 12;
	for( int i = 1; i <= 1000; ++i )
	{
		const CStdString sNum = ssprintf( "%d", i );
		// Cut so that text and number fit in 12 characters: "My Long Edit Name" with 1 keeps 11
		// characters and becomes "My Long Edi1".
		const CStdString sTry = sDescription.Left( MAX_EDIT_DESCRIPTION - (int) sNum.size() ) + sNum;
		if( IsEditDescriptionUnique( st, sTry, nullptr ) )
		{
			sDescription = sTry;
			return;
		}
	}
}

// Generated charts go before the original they were made from, and the marks are set afresh from
// what is left. The chart behind pSteps is freed on return.
void Song::DeleteSteps( const Steps *pSteps )
{
	ASSERT( !pSteps->IsAutogen() );
	RemoveAutoGenNotes();
	RemoveFromStepsByType( pSteps );
	DeleteFromAllSteps( pSteps );
	AddAutoGenNotes();
}

void Song::FreeAllLoadedFromProfile( ProfileSlot slot )
{
	// Collected first because DeleteSteps changes m_vpSteps. The collected pointers outlast the
	// earlier calls, which free only generated charts and the one passed in.
	std::vector<const Steps *> vToDelete;
	for( int i = (int) m_vpSteps.size() - 1; i >= 0; --i )
	{
		const Steps *p = m_vpSteps[i];
		if( p->IsAutogen() || p->GetLoadedFromProfileSlot() == PROFILE_SLOT_INVALID )
			continue;
		if( slot == PROFILE_SLOT_INVALID || p->GetLoadedFromProfileSlot() == slot )
			vToDelete.push_back( p );
	}
	for( const Steps *p : vToDelete )
		DeleteSteps( p );
}

void Song::Reset()
{
	for( Steps *pSteps : m_vpSteps )
		delete pSteps;
	if( !m_vpSteps.empty() )
		StepsKey::ClearCache();
	// The lists still hold freed pointers here, so they are emptied before the assignment below.
	DetachAllSteps();
	*this = Song();
}

// Forgets the charts without deleting them; an owner has to delete them first, as Reset does.
void Song::DetachAllSteps()
{
	m_AutoGenPending.reset();
	m_iAutoGenSources = 0;
	m_vpSteps.clear();
	for( auto &v : m_vpStepsByType )
		v.clear();
}
