;;; org_links.el --- follow a velm org file's links as Emacs does
;; Usage: emacs --batch -Q -l org_links.el FILE
;; Prints "options<TAB>N" (the #+OPTIONS lines), then for each link of the
;; file one line "L<TAB>DESCRIPTION<TAB>HEADING": the heading that
;; org-open-at-point moves to from the link ("-" when it fails), then from
;; the HTML export "export-links<TAB>N<TAB>M" (links to a fragment, and of
;; them those that an element of the page has the id of) and
;; "section-numbers<TAB>N".
(require 'org)
(require 'org-element)
(require 'ox-html)
(let ((file (car command-line-args-left)))
  (find-file file)
  (let ((tree (org-element-parse-buffer)))
    (princ (format "options\t%d\n"
                   (length (org-element-map tree 'keyword
                             (lambda (k) (when (equal (org-element-property :key k) "OPTIONS") k))))))
    (dolist (begin (org-element-map tree 'link
                     (lambda (l) (org-element-property :begin l))))
      (goto-char begin)
      (let* ((link (org-element-context))
             (description (buffer-substring-no-properties
                           (or (org-element-property :contents-begin link) begin)
                           (or (org-element-property :contents-end link) begin)))
             (heading (condition-case nil
                          (progn (org-open-at-point) (org-get-heading t t t t))
                        (error "-"))))
        (princ (format "L\t%s\t%s\n" description heading)))))
  (let* ((html (org-export-as 'html nil nil t))
         (links 0) (landing 0) (start 0))
    (while (string-match "href=\"#\\([^\"]+\\)\"" html start)
      (setq start (match-end 0) links (1+ links))
      (when (string-match-p (concat "id=\"" (regexp-quote (match-string 1 html)) "\"") html)
        (setq landing (1+ landing))))
    (princ (format "export-links\t%d\t%d\n" links landing))
    (princ (format "section-numbers\t%d\n"
                   (let ((n 0) (s 0))
                     (while (string-match "section-number" html s)
                       (setq s (match-end 0) n (1+ n)))
                     n)))))
