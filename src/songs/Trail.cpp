/*
 * Computes the figures of a course's resolved entries, such as meter, length, displayed BPMs and
 * radar values, by walking m_vEntries. The radar sum is kept behind m_bRadarCached, so entries
 * changed after it was computed don't affect it until Init clears the flag. An entry without a
 * chart is skipped in the meter total, but the radar sum asserts that a chart is present.
 */
#include "core/global.h"
#include "songs/Trail.h"
#include "charts/DisplayBpms.h"
#include "charts/NoteData.h"
#include "charts/NoteDataUtil.h"
#include "charts/NoteTypes.h"
#include "charts/Steps.h"
#include "core/RageMath.h"
#include "songs/Song.h"
#include "songs/SongServices.h"
#include <cmath>

void TrailEntry::GetAttackArray( AttackArray &out ) const
{
	// Appends to out without clearing it, so what the caller already gathered stays in front.
	if( !m_sModifiers.empty() )
		out.push_back( Attack( ATTACK_LEVEL_1, 0, 30000, m_sModifiers, false, true ) );
	out.insert( out.end(), m_Attacks.begin(), m_Attacks.end() );
}

bool TrailEntry::ContainsTransformOrTurn() const
{
	AttackArray aa;
	GetAttackArray( aa );
	return aa.ContainsTransformOrTurn();
}

bool TrailEntry::operator==( const TrailEntry &o ) const
{
	// Songs and charts are compared by address, not by content.
	return m_pSong == o.m_pSong && m_pSteps == o.m_pSteps && m_sModifiers == o.m_sModifiers &&
		m_Attacks == o.m_Attacks && m_bSecret == o.m_bSecret && m_iLowMeter == o.m_iLowMeter &&
		m_iHighMeter == o.m_iHighMeter && m_Difficulty == o.m_Difficulty;
}

void Trail::Init()
{
	m_StepsType = STEPS_TYPE_INVALID;
	m_CourseDifficulty = COURSE_DIFFICULTY_INVALID;
	m_vEntries.clear();
	m_iMeterOverride = -1;
	m_bRadarCached = false;
}

int Trail::GetTotalMeter() const
{
	int iTotal = 0;
	for( const TrailEntry &e: m_vEntries )
		if( e.m_pSteps )
			iTotal += e.m_pSteps->GetMeter();
	return iTotal;
}

int Trail::GetMeter() const
{
	if( m_iMeterOverride != -1 )
		return m_iMeterOverride;
	if( m_vEntries.empty() )
		return 0;
	// The cast avoids integer division: meters 7 and 8 give 7.5 and so 8, not 7. Entries without a
	// chart add nothing to the total but still count in the divisor.
	return (int) lroundf( GetTotalMeter() / (float) m_vEntries.size() );
}

float Trail::GetLengthSeconds() const
{
	float fSeconds = 0;
	for( const TrailEntry &e: m_vEntries )
		fSeconds += e.m_pSong->GetMusicLengthSeconds();
	return fSeconds;
}

void Trail::GetDisplayBpms( DisplayBpms &out ) const
{
	for( const TrailEntry &e: m_vEntries )
	{
		if( e.m_bSecret || e.m_pSong->m_DisplayBpmKind == DISPLAY_BPM_RANDOM )
			out.Add( -1 );
		else
			e.m_pSong->GetDisplayBpms( out );
	}
}

bool Trail::IsSecret() const
{
	for( const TrailEntry &e: m_vEntries )
		if( e.m_bSecret )
			return true;
	return false;
}

bool Trail::ContainsSong( const Song *pSong ) const
{
	for( const TrailEntry &e: m_vEntries )
		if( e.m_pSong == pSong )
			return true;
	return false;
}

// The chart as the entry's modifiers play it.
static RadarValues TransformedRadarValues( const TrailEntry &e )
{
	NoteData nd;
	e.m_pSteps->GetNoteData( nd );
	const StepsType st = e.m_pSteps->m_StepsType;
	// Modifiers for the whole song go first and the attacks follow on the result, the same order
	// as in GetAttackArray.
	if( !e.m_sModifiers.empty() )
		SongServices::ApplyModifiers( e.m_sModifiers, nd, st, 0, MAX_NOTE_ROW );
	for( const Attack &a: e.m_Attacks )
	{
		float fStartBeat, fEndBeat;
		// Attacks are placed by the song's timing, so their span is turned into beats and then
		// into note rows.
		a.GetAttackBeats( e.m_pSong->m_Timing, 0, fStartBeat, fEndBeat );
		SongServices::ApplyModifiers( a.sModifiers, nd, st, BeatToNoteRow( fStartBeat ), BeatToNoteRow( fEndBeat ) );
	}
	RadarValues rv;
	NoteDataUtil::CalculateRadarValues( nd, e.m_pSong->GetMusicLengthSeconds(), rv );
	return rv;
}

const RadarValues &Trail::GetRadarValues() const
{
	// Checked before IsSecret, so values given through SetRadarValues are returned even for a
	// trail with secret entries.
	if( m_bRadarCached )
		return m_CachedRadarValues;
	if( IsSecret() )
	{
		// Nothing is kept: the picks change from stage to stage.
		m_UnknownRadarValues.MakeUnknown();
		return m_UnknownRadarValues;
	}
	RadarValues rvTotal;
	for( const TrailEntry &e: m_vEntries )
	{
		ASSERT_M( e.m_pSteps != nullptr, "e.m_pSteps" );
		// Only a chart that isn't generated, in an entry that transforms or turns, has its notes
		// loaded and measured again; the others use the original chart's own values.
		if( e.m_pSteps->IsAutogen() || !e.ContainsTransformOrTurn() )
			rvTotal += e.m_pSteps->GetOriginal()->GetRadarValues();
		else
			rvTotal += TransformedRadarValues( e );
	}
	m_CachedRadarValues = rvTotal;
	m_bRadarCached = true;
	return m_CachedRadarValues;
}

void Trail::SetRadarValues( const RadarValues &rv )
{
	m_CachedRadarValues = rv;
	m_bRadarCached = true;
}
