<?xml version="1.0" encoding="UTF-8" ?>
<!-- Shared pieces of the profile pages: the page frame and a score table. -->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">

<xsl:template name="PageHead">
	<xsl:param name="title"/>
	<head>
		<meta charset="UTF-8"/>
		<title><xsl:value-of select="$title"/></title>
		<style>
			body { font-family: sans-serif; background: #111; color: #eee; margin: 2em; }
			h1, h2 { color: #8cf; }
			table { border-collapse: collapse; margin-bottom: 1.5em; }
			th, td { border: 1px solid #444; padding: 0.2em 0.6em; text-align: left; }
			th { background: #223; }
		</style>
	</head>
</xsl:template>

<!-- One row per score of a HighScoreList. -->
<xsl:template name="HighScoreRows">
	<xsl:param name="list"/>
	<xsl:for-each select="$list/HighScore">
		<tr>
			<td><xsl:value-of select="position()"/></td>
			<td><xsl:value-of select="Name"/></td>
			<td><xsl:value-of select="Grade"/></td>
			<td><xsl:value-of select="Score"/></td>
			<td><xsl:value-of select="format-number(PercentDP * 100, '0.00')"/>%</td>
			<td><xsl:value-of select="DateTime"/></td>
		</tr>
	</xsl:for-each>
</xsl:template>

<xsl:template name="HighScoreHeader">
	<tr><th>#</th><th>Name</th><th>Grade</th><th>Score</th><th>Dance points</th><th>Date</th></tr>
</xsl:template>

</xsl:stylesheet>
