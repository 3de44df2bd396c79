program wordcount;
{ 2,000 words built from syllables; for each, how many words before it are
  the same, by a naive search. }
var
  w: array[0..1999] of string;
  syl: array[0..7] of string;
  i, j, k, n, same: int;
  sum: lint;
begin
  syl[0] := 'ka'; syl[1] := 'lo'; syl[2] := 'mi'; syl[3] := 'ne';
  syl[4] := 'ru'; syl[5] := 'sa'; syl[6] := 'to'; syl[7] := 'vu';
  n := 2000;
  for i := 0 to n - 1 do begin
    k := (i * 37 + 11) mod 200;
    w[i] := syl[k mod 8] + syl[(k div 8) mod 8] + syl[i mod 3]
  end;
  sum := 0;
  for i := 1 to n - 1 do begin
    same := 0;
    for j := 0 to i - 1 do
      if w[j] = w[i] then same := same + 1;
    sum := sum + same * (i mod 7) + Len(w[i])
  end;
  writeln(sum)
end.
