#include "core/global.h"
#include "widgets/OptionRow.h"
#include "core/RageTypes.h"

OptionRow::OptionRow()
{
	for( int &i: m_iChoiceInRowWithFocus )
		i = 0;
	m_textTitle.SetName( "Title" );
	m_textChoice.SetName( "Choice" );
	AddChild( &m_textTitle );
	AddChild( &m_textChoice );
}

OptionRow::~OptionRow()
{
	RemoveAllChildren();
}

void OptionRow::Load( const OptionRowDefinition &def, const CStdString &sFontPath )
{
	m_Def = def;
	for( int p = 0; p < NUM_PLAYERS; ++p )
	{
		m_vbSelected[p].assign( def.choices.size(), false );
		m_iChoiceInRowWithFocus[p] = 0;
	}
	m_textTitle.LoadFromFont( sFontPath );
	m_textTitle.SetHorizAlign( align_left );
	m_textTitle.SetText( def.name );
	m_textChoice.LoadFromFont( sFontPath );
	m_textChoice.SetHorizAlign( align_right );
	UpdateText();
	UpdateEnabledDisplay();
}

bool OptionRow::MoveFocus( PlayerNumber pn, int iDir )
{
	const int iNum = (int) m_Def.choices.size();
	if( iNum == 0 || !m_Def.IsEnabledForPlayer( pn ) )
		return false;
	const int iNew = ( ( m_iChoiceInRowWithFocus[pn] + iDir ) % iNum + iNum ) % iNum;
	if( m_Def.bOneChoiceForAllPlayers )
	{
		if( m_Def.selectType == SELECT_ONE )
			SelectOnlyShared( iNew );
		else
			for( int &i: m_iChoiceInRowWithFocus )
				i = iNew;
	}
	else
	{
		m_iChoiceInRowWithFocus[pn] = iNew;
		if( m_Def.selectType == SELECT_ONE )
		{
			m_vbSelected[pn].assign( iNum, false );
			m_vbSelected[pn][iNew] = true;
		}
	}
	UpdateText();
	return true;
}

void OptionRow::SelectOnlyShared( int iChoice )
{
	ASSERT( iChoice >= 0 && iChoice < (int) m_Def.choices.size() );
	for( int p = 0; p < NUM_PLAYERS; ++p )
	{
		m_vbSelected[p].assign( m_Def.choices.size(), false );
		m_vbSelected[p][iChoice] = true;
		m_iChoiceInRowWithFocus[p] = iChoice;
	}
	UpdateText();
}

int OptionRow::GetSharedFirstSelection() const
{
	for( size_t i = 0; i < m_vbSelected[PLAYER_1].size(); ++i )
		if( m_vbSelected[PLAYER_1][i] )
			return (int) i;
	return -1;
}

bool OptionRow::IsSelected( PlayerNumber pn, int iChoice ) const
{
	return iChoice >= 0 && iChoice < (int) m_vbSelected[pn].size() && m_vbSelected[pn][iChoice];
}

void OptionRow::UpdateText()
{
	const int iFocus = m_iChoiceInRowWithFocus[PLAYER_1];
	m_textChoice.SetText( iFocus < (int) m_Def.choices.size() ? m_Def.choices[iFocus] : CStdString() );
}

void OptionRow::UpdateEnabledDisplay()
{
	// A row no one may change is dimmed.
	const float fAlpha = m_Def.enabledForPlayers.empty() ? 0.5f : 1.0f;
	m_textTitle.SetDiffuseAlpha( fAlpha );
	m_textChoice.SetDiffuseAlpha( fAlpha );
}
